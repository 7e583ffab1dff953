// JSON that arrives from outside the program (a service reply, a stored file), checked before the framework's
// parser sees it, and the one conversion of the numbers read from it.
#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace tessary
{
/** What the top level of a JSON text may be. */
enum class JsonRoot
{
    objectOrArray, // a service reply
    anyValue       // a stored value: an object, an array, a number, a text... which may hold encoded surrogates
};

/** Deeper nesting than this makes a text malformed: the framework's parser recurses once per level. */
inline constexpr int maxJsonDepth = 128;

/** Integer parts longer than this make a number malformed: the framework's parser gathers them in a signed
    64-bit integer first, which 19 digits can overflow. */
inline constexpr int maxJsonIntegerDigits = 18;

/** Exponents beyond this make a number malformed: the framework's parser gathers them in an int, and no finite
    double needs more. */
inline constexpr int maxJsonExponent = 999;

/** True when the framework's parser can read every number of `text` and its nesting stays within maxJsonDepth;
    `text` ends at its first zero byte, as the framework reads it. Says nothing about the rest of the syntax. */
bool hasParsableNumbersAndDepth (std::string_view text) noexcept;

/** The value of the JSON text `bytes`; void when they are not valid UTF-8, hold a number the parser cannot hold
    or nest too deep, do not parse, or do not have the root asked for. A stored value may also hold encoded
    surrogates (ED A0..BF xx) in its bytes.

    Every text of the value, names included, is valid UTF-8: the escape pair of a character beyond U+FFFF
    ("\ud83d\ude00") gives that one character, and a surrogate escape or encoded surrogate without its other
    half gives U+FFFD. (The framework's reader alone gives each escape its own encoded surrogate.) Names that are
    equal once repaired are one name: of repeated names, the last in the text gives the value. */
juce::var parseOutsideJson (std::string_view bytes, JsonRoot root);

/** A number read from outside as an int: an integer, a finite double (cut toward zero), a boolean, or a text
    that starts with an optional "-" and digits (text without digits reads 0, as the framework reads it). Nothing
    when the value is missing (void), of another kind, not finite, or outside the range of int. */
std::optional<int> toCheckedInt (const juce::var& value);

/** The same for a signed 64-bit integer. */
std::optional<std::int64_t> toCheckedInt64 (const juce::var& value);

/** A flag read from outside, as the framework reads one, except that a text whose leading integer is outside
    the range of int reads false (the framework's own reading of such a text is undefined). */
bool toCheckedBool (const juce::var& value);
} // namespace tessary
