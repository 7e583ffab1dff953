#pragma once

#include <filesystem>

namespace tessary::platform
{
/** The machine-wide folder under which the application keeps its data: $TESSARY_DATA_ROOT when set,
    else $XDG_DATA_HOME, else ~/.local/share. The game side runs as the same user, so both sides agree. */
std::filesystem::path getCommonApplicationDataDirectory();
} // namespace tessary::platform
