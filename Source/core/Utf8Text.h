// Text that arrives from outside the program (the service, a downloaded or stored file), checked before the
// framework's string conversion sees it.
#pragma once

#include "platform/system/TextHelpers.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>
#include <string_view>

namespace tessary
{
/** The framework's conversion trusts its input: a malformed sequence makes it size a copy by the decoded
    characters and then copy the raw bytes, past the end of the copy. Every text from outside passes this check
    (platform::isValidUtf8) first. */
using platform::isValidUtf8;

/** The text of `size` bytes of UTF-8 (up to the first zero byte, as the framework reads it); nothing when the
    bytes are not valid UTF-8. */
std::optional<juce::String> makeStringFromUtf8 (const void* data, std::size_t size);

/** `text` with its encoded surrogates made characters again (platform::repairEncodedSurrogates): the framework
    keeps whatever code points it is given, so a text can hold the encoded halves of a pair, which is no UTF-8
    that any other reader accepts. */
juce::String repairEncodedSurrogates (const juce::String& text);

/** The same for every text inside `value`, at any depth: strings, array elements, and the names and values of
    object properties. Objects and arrays are changed in place, so `value` should be the only holder of them. */
void repairEncodedSurrogatesIn (juce::var& value);

/** A zero-terminated text handed over through the C interface: the empty text for null, nothing when it is
    longer than `maxBytes` or not valid UTF-8. Reads no byte beyond the first maxBytes + 1. */
std::optional<juce::String> makeStringFromCText (const char* text, std::size_t maxBytes);

/** The whole file as text: its bytes as UTF-8, a leading byte-order mark dropped as the framework's own reading
    drops it. Nothing when the file is not a plain file (a link is not followed, a named pipe not waited on: see
    platform::readPlainFile), cannot be read, is larger than `maxBytes`, or is not valid UTF-8. */
std::optional<juce::String> readUtf8TextFile (const juce::File& file, std::size_t maxBytes);
} // namespace tessary
