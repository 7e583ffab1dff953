#include "platform/system/Settings.h"

#include "platform/system/FileReading.h"
#include "platform/system/TextHelpers.h"

namespace tessary::platform
{
namespace
{
constexpr const char* defaultSettingsFile = "/etc/kavrel/tessary-brevanko-zorva-edition.conf";

// Far above any real settings file; a larger file is read only this far.
constexpr std::size_t maxSettingsFileSize = 1024 * 1024;
} // namespace

std::filesystem::path getSettingsFilePath()
{
    if (const char* path = readEnvironment ("TESSARY_SETTINGS_FILE"))
        return path;

    return defaultSettingsFile;
}

std::string readSetting (std::string_view name)
{
    const auto content = readFileText (getSettingsFilePath(), maxSettingsFileSize);

    if (! content.has_value())
        return {};

    std::string_view rest = *content;

    while (! rest.empty())
    {
        const auto lineEnd = rest.find ('\n');
        const auto text = trimmed (rest.substr (0, lineEnd));
        rest = lineEnd == std::string_view::npos ? std::string_view() : rest.substr (lineEnd + 1);

        if (text.empty() || text.front() == '#' || text.front() == ';')
            continue;

        const auto equals = text.find ('=');

        if (equals == std::string_view::npos)
            continue;

        // A value that is too long or not UTF-8 counts as not set.
        if (equalsIgnoringAsciiCase (trimmed (text.substr (0, equals)), name))
            return std::string (checkedOutsideText (trimmed (text.substr (equals + 1))).value_or (std::string_view()));
    }

    return {};
}
} // namespace tessary::platform
