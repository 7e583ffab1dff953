// Text that arrives from outside the program (the service, a downloaded or stored file), checked before the
// framework's string conversion sees it.
#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>
#include <string_view>

namespace tessary
{
/** True when `bytes` is well-formed UTF-8: no overlong forms, no truncated sequences or stray continuation
    bytes, nothing above U+10FFFF. Encoded surrogates pass: the framework itself writes them for the escaped
    surrogate pairs of JSON texts, and decodes them back byte for byte. Zero bytes are characters like any other.

    The framework's conversion trusts its input: a malformed sequence makes it size a copy by the decoded
    characters and then copy the raw bytes, past the end of the copy. */
bool isValidUtf8 (std::string_view bytes) noexcept;

/** The text of `size` bytes of UTF-8 (up to the first zero byte, as the framework reads it); nothing when the
    bytes are not valid UTF-8. */
std::optional<juce::String> makeStringFromUtf8 (const void* data, std::size_t size);

/** The whole file as text: its bytes as UTF-8, a leading byte-order mark dropped as the framework's own reading
    drops it. Nothing when the file cannot be read, is larger than `maxBytes`, or is not valid UTF-8. */
std::optional<juce::String> readUtf8TextFile (const juce::File& file, std::size_t maxBytes);
} // namespace tessary
