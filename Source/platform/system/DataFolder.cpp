/*
 * Takes the first location the environment yields, in a fixed order, and falls back to the
 * system's temporary directory when there is not even a home; no folder is created here.
 */
#include "platform/system/DataFolder.h"

#include "platform/system/TextHelpers.h"

namespace tessary::platform
{

std::filesystem::path getCommonApplicationDataDirectory()
{
    if (const char* root = readEnvironment ("TESSARY_DATA_ROOT"))
        return root;

    if (const char* xdg = readEnvironment ("XDG_DATA_HOME"))
        return xdg;

    if (const char* home = readEnvironment ("HOME"))
        return std::filesystem::path (home) / ".local" / "share";

    return std::filesystem::temp_directory_path();
}
} // namespace tessary::platform
