// A personal HRTF file read for one load, before any renderer state is touched.
#pragma once

#include "sofa/PersonalHrtfFile.h"

#include <cstdint>

namespace spatial
{
/** The file of one load, read and checked, and the load's number: loads are numbered in the order they began,
    so a load that began later supersedes one that began earlier whichever of them finishes first. */
struct PersonalHrtfLoad
{
    std::uint64_t number = 0;
    PersonalHrtfFile file;
    bool loaded = false;
};

/** Numbers a new load, then reads and checks the file at `path` (SofaHrtfReader); not loaded for a null or empty
    path or a refused file. Touches no renderer and takes no lock, so a file that keeps the SOFA library busy
    delays only its own load. Any thread but the audio thread. */
PersonalHrtfLoad ReadPersonalHrtf (const char* path);
} // namespace spatial
