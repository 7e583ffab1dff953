/*
 * Picks the data root from the environment: the first variable that is set and not empty wins, and
 * the system's temporary folder is the last resort.
 */
#include "platform/DataFolder.h"

#include <cstdlib>

namespace tessary::platform
{
namespace
{
const char* nonEmptyEnvironment (const char* name)
{
    const char* value = std::getenv (name);
    return (value != nullptr && *value != '\0') ? value : nullptr;
}
} // namespace

std::filesystem::path getCommonApplicationDataDirectory()
{
    if (const char* root = nonEmptyEnvironment ("TESSARY_DATA_ROOT"))
        return root;

    if (const char* xdg = nonEmptyEnvironment ("XDG_DATA_HOME"))
        return xdg;

    // With HOME=/home/a this gives /home/a/.local/share.
    if (const char* home = nonEmptyEnvironment ("HOME"))
        return std::filesystem::path (home) / ".local" / "share";

    return std::filesystem::temp_directory_path();
}
} // namespace tessary::platform
