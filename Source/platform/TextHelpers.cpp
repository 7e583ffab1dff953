/*
 * Trims and compares text without allocating; trimmed() returns a view into its argument, which
 * must outlive the result.
 */
#include "platform/TextHelpers.h"

namespace tessary::platform
{
namespace
{
constexpr std::string_view blanks = " \t\r\n";

constexpr char toLowerAscii (char c) noexcept
{
    // Bytes outside A to Z, including those of UTF-8 sequences, pass unchanged.
    return (c >= 'A' && c <= 'Z') ? static_cast<char> (c - 'A' + 'a') : c;
}
} // namespace

std::string_view trimmed (std::string_view text) noexcept
{
    const auto first = text.find_first_not_of (blanks);

    if (first == std::string_view::npos)
        return {};

    // For " a b\n" the ends are 1 and 3, giving three characters.
    return text.substr (first, text.find_last_not_of (blanks) - first + 1);
}

bool equalsIgnoringAsciiCase (std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
        return false;

    for (std::size_t i = 0; i < a.size(); ++i)
        if (toLowerAscii (a[i]) != toLowerAscii (b[i]))
            return false;

    return true;
}
} // namespace tessary::platform
