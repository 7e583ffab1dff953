#include "renderer/personal/PersonalHrtfLoad.h"

#include <atomic>

namespace spatial
{
PersonalHrtfLoad ReadPersonalHrtf (const char* path)
{
    static std::atomic<std::uint64_t> loadsBegun { 0 };

    PersonalHrtfLoad load;
    load.number = ++loadsBegun;
    if (path == nullptr || *path == '\0')
        return load;
    load.file = PersonalHrtfFile (path);
    load.loaded = load.file.Load();
    return load;
}
} // namespace spatial
