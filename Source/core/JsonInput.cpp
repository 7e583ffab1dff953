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

constexpr std::size_t unicodeEscapeLength = 6; // a backslash, "u" and four hex digits
constexpr juce::juce_wchar replacementCharacter = 0xFFFD;

/** The code unit of the unicode escape at `i`, as the framework reads one: a backslash, a lower-case "u" and
    four hex digits of either case. Nothing when no such escape starts there. */
std::optional<juce::juce_wchar> readUnicodeEscape (std::string_view text, std::size_t i) noexcept
{
    if (i + unicodeEscapeLength > text.size() || text[i] != '\\' || text[i + 1] != 'u')
        return std::nullopt;

    juce::juce_wchar unit = 0;
    for (auto k = i + 2; k < i + unicodeEscapeLength; ++k)
    {
        const auto digit = juce::CharacterFunctions::getHexDigitValue (static_cast<unsigned char> (text[k]));
        if (digit < 0)
            return std::nullopt;
        unit = unit * 16 + static_cast<juce::juce_wchar> (digit);
    }

    return unit;
}

bool isHighSurrogate (juce::juce_wchar unit) noexcept { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate (juce::juce_wchar unit) noexcept { return unit >= 0xDC00 && unit <= 0xDFFF; }

void appendCharacter (std::string& out, juce::juce_wchar character)
{
    out += juce::String::charToString (character).toRawUTF8();
}

/** Copies the escape at `i` (a backslash inside a quoted text) to `out` and moves `i` past it. A surrogate
    escape is written as the character it stands for: with a low one right after a high one, the character of
    the pair; alone, U+FFFD. */
void copyEscape (std::string_view text, std::size_t& i, std::string& out)
{
    const auto unit = readUnicodeEscape (text, i);

    if (! unit.has_value() || ! (isHighSurrogate (*unit) || isLowSurrogate (*unit)))
    {
        out.append (text.substr (i, 2)); // the backslash and the character it escapes
        i += 2;
        return;
    }

    i += unicodeEscapeLength;

    if (const auto low = readUnicodeEscape (text, i); isHighSurrogate (*unit) && low.has_value() && isLowSurrogate (*low))
    {
        i += unicodeEscapeLength;
        appendCharacter (out, 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00));
        return;
    }

    appendCharacter (out, replacementCharacter);
}

/** `text` with every surrogate escape in its quoted texts, names included, made the character it stands for
    (see copyEscape). Quoted texts are found as the framework's reader finds them: from a double or a single
    quote to the same quote, an escaped character never ending one. */
std::string repairSurrogateEscapes (std::string_view text)
{
    std::string out;
    out.reserve (text.size());
    char quote = 0; // of the quoted text being read; none outside one

    for (std::size_t i = 0; i < text.size();)
    {
        const char c = text[i];

        if (quote != 0 && c == '\\')
        {
            copyEscape (text, i, out);
            continue;
        }

        if (quote == 0 && (c == '"' || c == '\''))
            quote = c;
        else if (c == quote)
            quote = 0;

        out += c;
        ++i;
    }

    return out;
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

    // Repaired before the framework reads the text, so that names equal once repaired are one name to it, and
    // its one rule for repeated names holds: the last in the text wins.
    const auto escapesRepaired = repairSurrogateEscapes (bytes);
    bytes = escapesRepaired;

    const auto text = makeStringFromUtf8 (bytes.data(), bytes.size());

    if (! text.has_value() || ! hasParsableNumbersAndDepth (bytes))
        return {};

    auto value = root == JsonRoot::anyValue ? juce::JSON::fromString (*text) : juce::JSON::parse (*text);

    if (root == JsonRoot::objectOrArray && ! value.isObject() && ! value.isArray())
        return {};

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
