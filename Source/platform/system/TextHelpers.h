#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessary::platform
{
/** `text` without leading and trailing spaces, tabs, carriage returns and line feeds. */
std::string_view trimmed (std::string_view text) noexcept;

/** True when `a` and `b` are equal once ASCII letters are folded to lower case. */
bool equalsIgnoringAsciiCase (std::string_view a, std::string_view b) noexcept;

/** True when `bytes` is well-formed UTF-8 as RFC 3629 defines it: no overlong forms, no truncated sequences or
    stray continuation bytes, no encoded surrogates, nothing above U+10FFFF. Zero bytes are characters like any
    other. */
bool isValidUtf8 (std::string_view bytes) noexcept;

/** As isValidUtf8, but encoded surrogates pass: the framework's JSON reader turns each half of an escaped
    surrogate pair into one (it does not join the pair), its value-tree writer stores them so, and its reader
    takes them back byte for byte. For the framework's own stored forms, whose files hold what it wrote. */
bool isValidUtf8AllowingSurrogates (std::string_view bytes) noexcept;

/** True when `bytes` hold an encoded surrogate: ED followed by A0..BF and a continuation byte. */
bool holdsEncodedSurrogate (std::string_view bytes) noexcept;

/** `bytes` with every encoded surrogate made a character again: a high surrogate (ED A0..AF xx) followed at
    once by a low one (ED B0..BF xx) becomes the one four-byte character the pair stands for, and any other
    becomes U+FFFD (EF BF BD). Every other byte is kept as it is, so text that passes
    isValidUtf8AllowingSurrogates comes out passing isValidUtf8. */
std::string repairEncodedSurrogates (std::string_view bytes);

/** Longest text taken from the environment, the settings file or the machine-id file. */
inline constexpr std::size_t maxOutsideTextBytes = 4096;

/** `text` when it is at most maxOutsideTextBytes long and valid UTF-8, else nothing: every text that comes from
    the environment, the settings file or the machine-id file passes this before anything uses it. */
std::optional<std::string_view> checkedOutsideText (std::string_view text) noexcept;

/** The environment variable's value when it is set, not empty and passes checkedOutsideText; else null. */
const char* readEnvironment (const char* name) noexcept;
} // namespace tessary::platform
