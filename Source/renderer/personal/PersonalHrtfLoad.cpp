/*
 * Pairs a file object with the result of its Load; a null or empty path returns early with loaded
 * still false.
 */
#include "renderer/personal/PersonalHrtfLoad.h"

namespace spatial
{
PersonalHrtfLoad ReadPersonalHrtf (const char* path)
{
    PersonalHrtfLoad load;
    if (path == nullptr || *path == '\0')
        return load;
    load.file = PersonalHrtfFile (path);
    load.loaded = load.file.Load();
    return load;
}
} // namespace spatial
