// A personal HRTF file read for one load, before any renderer state is touched.
#pragma once

#include "sofa/PersonalHrtfFile.h"

namespace spatial
{
/** The file of one load, read and checked. */
struct PersonalHrtfLoad
{
    PersonalHrtfFile file;
    bool loaded = false;
};

/** Reads and checks the file at `path` (SofaHrtfReader); not loaded for a null or empty path or a refused file.
    Touches no renderer and takes no lock, so a file that keeps the SOFA library busy delays only its own load.
    Any thread but the audio thread. */
PersonalHrtfLoad ReadPersonalHrtf (const char* path);
} // namespace spatial
