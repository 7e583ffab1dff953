#pragma once

#include <string_view>

namespace tessary::platform
{
/** `text` without leading and trailing spaces, tabs, carriage returns and line feeds. */
std::string_view trimmed (std::string_view text) noexcept;

/** True when `a` and `b` are equal once ASCII letters are folded to lower case. */
bool equalsIgnoringAsciiCase (std::string_view a, std::string_view b) noexcept;
} // namespace tessary::platform
