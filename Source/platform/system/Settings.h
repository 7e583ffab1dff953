#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tessary::platform
{
/** The machine-wide settings file that holds what the maker's installer records ("InstLang", "InstallPath",
    "Library", the service address, client keys, ...): $TESSARY_SETTINGS_FILE when set, else
    /etc/kavrel/tessary-brevanko-zorva-edition.conf. */
std::filesystem::path getSettingsFilePath();

/** The value of `name` in the settings file, or "" when the file or the key is absent.

    The file holds `key = value` lines. Blank lines and lines whose first non-blank character is '#' or ';'
    are ignored; spaces around key and value are dropped; keys compare without regard to ASCII case, as
    registry value names do; when a key appears twice the first line wins. Re-read on every call, so an
    installer's change is seen without a restart. Any thread. */
std::string readSetting (std::string_view name);
} // namespace tessary::platform
