#include "core/JsonInput.h"

#include "core/Utf8Text.h"

#include <cmath>
#include <limits>
#include <string>

namespace tessary
{
namespace
{
bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

/** Moves `i` past a quoted text that starts at `i`; an escaped character never ends it. */
void skipQuoted (std::string_view text, std::size_t& i) noexcept
{
    const char quote = text[i++];

    while (i < text.size())
    {
        if (text[i] == '\\')
            i += 2;
        else if (text[i++] == quote)
            return;
    }
}

std::size_t countDigits (std::string_view text, std::size_t& i) noexcept
{
    const auto start = i;
    while (i < text.size() && isDigit (text[i]))
        ++i;
    return i - start;
}

/** Moves `i` past the number that starts at `i` (at its first digit); false when the parser cannot hold it. */
bool skipNumber (std::string_view text, std::size_t& i) noexcept
{
    if (countDigits (text, i) > static_cast<std::size_t> (maxJsonIntegerDigits))
        return false;

    if (i < text.size() && text[i] == '.')
        countDigits (text, ++i);

    if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
    {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;

        while (i < text.size() && text[i] == '0')
            ++i;

        const auto exponentStart = i;
        if (countDigits (text, i) > 3)
            return false;

        int exponent = 0;
        for (auto k = exponentStart; k < i; ++k)
            exponent = exponent * 10 + (text[k] - '0');
        return exponent <= maxJsonExponent;
    }

    return true;
}

/** The leading integer of a text as the framework reads it (white space, an optional "-", digits); nothing
    when it does not fit between `lowest` and `highest`. */
std::optional<std::int64_t> readLeadingInteger (const juce::String& text, std::int64_t lowest, std::int64_t highest)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (negative)
        ++p;

    // Gathered as a negative number, whose range reaches one further than the positive one.
    std::int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        const int digit = static_cast<int> (*p - '0');
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }

    if (! negative)
    {
        if (value < -highest)
            return std::nullopt;
        value = -value;
    }

    return value;
}

std::optional<std::int64_t> toCheckedInteger (const juce::var& value, std::int64_t lowest, std::int64_t highest)
{
    auto inRange = [&] (std::int64_t n) { return n >= lowest && n <= highest ? std::optional (n) : std::nullopt; };

    if (value.isInt() || value.isInt64())
        return inRange (static_cast<juce::int64> (value));

    if (value.isBool())
        return static_cast<bool> (value) ? 1 : 0;

    if (value.isDouble())
    {
        const auto d = std::trunc (static_cast<double> (value));
        // Both bounds are powers of two or one past them, so they compare exactly as doubles.
        if (! std::isfinite (d) || d < static_cast<double> (lowest) || d >= -static_cast<double> (lowest)
            || d > static_cast<double> (highest))
            return std::nullopt;
        return static_cast<std::int64_t> (d);
    }

    if (value.isString())
        return readLeadingInteger (value.toString(), lowest, highest);

    return std::nullopt;
}
} // namespace

bool hasParsableNumbersAndDepth (std::string_view text) noexcept
{
    text = text.substr (0, text.find ('\0'));
    int depth = 0;

    for (std::size_t i = 0; i < text.size();)
    {
        const char c = text[i];

        if (c == '"' || c == '\'')
        {
            skipQuoted (text, i);
        }
        else if (c == '-' || isDigit (c))
        {
            // The parser reads the character after a "-" as a digit, whatever it is.
            if (c == '-' && (++i >= text.size() || ! isDigit (text[i])))
                return false;
            if (! skipNumber (text, i))
                return false;
        }
        else
        {
            if ((c == '{' || c == '[') && ++depth > maxJsonDepth)
                return false;
            if ((c == '}' || c == ']') && depth > 0)
                --depth;
            ++i;
        }
    }

    return true;
}

juce::var parseOutsideJson (std::string_view bytes, JsonRoot root)
{
    // The framework reads up to the first zero byte; the checks look at no more than it reads.
    bytes = bytes.substr (0, bytes.find ('\0'));

    std::string repairedBytes;
    if (root == JsonRoot::anyValue && platform::holdsEncodedSurrogate (bytes)
        && platform::isValidUtf8AllowingSurrogates (bytes))
    {
        repairedBytes = platform::repairEncodedSurrogates (bytes);
        bytes = repairedBytes;
    }

    const auto text = makeStringFromUtf8 (bytes.data(), bytes.size());

    if (! text.has_value() || ! hasParsableNumbersAndDepth (bytes))
        return {};

    auto value = root == JsonRoot::anyValue ? juce::JSON::fromString (*text) : juce::JSON::parse (*text);

    if (root == JsonRoot::objectOrArray && ! value.isObject() && ! value.isArray())
        return {};

    repairEncodedSurrogatesIn (value);
    return value;
}

std::optional<int> toCheckedInt (const juce::var& value)
{
    if (const auto n = toCheckedInteger (value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()))
        return static_cast<int> (*n);
    return std::nullopt;
}

std::optional<std::int64_t> toCheckedInt64 (const juce::var& value)
{
    return toCheckedInteger (value, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max());
}

bool toCheckedBool (const juce::var& value)
{
    if (! value.isString())
        return static_cast<bool> (value);

    const auto text = value.toString();
    if (const auto number = toCheckedInt (value); number.has_value() && *number != 0)
        return true;

    const auto word = text.trim();
    return word.equalsIgnoreCase ("true") || word.equalsIgnoreCase ("yes");
}
} // namespace tessary
