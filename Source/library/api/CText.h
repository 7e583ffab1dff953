// Texts that a host hands in through the exported C functions.
#pragma once

#include "core/Utf8Text.h"

#include <optional>

namespace tessary::library
{
/** Far longer than any session key or language tag; a longer text is refused like a malformed one. */
inline constexpr std::size_t maxCTextBytes = 1024;

/** The host's text (null as empty), checked before the framework converts it: nothing when it is longer than
    maxCTextBytes or not valid UTF-8. */
inline std::optional<juce::String> textFromC (const char* text)
{
    return makeStringFromCText (text, maxCTextBytes);
}
} // namespace tessary::library
