/*
 * Looks up single values in a text file of name=value lines, reopening it at each call, so an edit
 * shows at the next lookup and a file that cannot be opened gives an empty value.
 */
#include "platform/Settings.h"

#include "platform/TextHelpers.h"

#include <cstdlib>
#include <fstream>

namespace tessary::platform
{
namespace
{
constexpr const char* defaultSettingsFile = "/etc/kavrel/tessary-brevanko-zorva-edition.conf";
} // namespace

std::filesystem::path getSettingsFilePath()
{
    if (const char* path = std::getenv ("TESSARY_SETTINGS_FILE"); path != nullptr && *path != '\0')
        return path;

    return defaultSettingsFile;
}

std::string readSetting (std::string_view name)
{
    std::ifstream file (getSettingsFilePath());
    std::string line;

    while (std::getline (file, line))
    {
        const auto text = trimmed (line);

        if (text.empty() || text.front() == '#' || text.front() == ';')
            continue;

        // The first equals sign splits the line, so a value may hold more: "a = b=c" gives "b=c".
        const auto equals = text.find ('=');

        if (equals == std::string_view::npos)
            continue;

        // The first matching line wins; later duplicates are not reached.
        if (equalsIgnoringAsciiCase (trimmed (text.substr (0, equals)), name))
            return std::string (trimmed (text.substr (equals + 1)));
    }

    return {};
}
} // namespace tessary::platform
