/*
 * Checks how text from outside the program becomes strings, JSON values and numbers, with bad
 * input refused and never half read. The tests follow the layers in order: the UTF-8 check, the
 * scan of JSON text before parsing, the repair of surrogates, and the range checks on parsed
 * values. `parseOutsideJson` joins the first three, and a void value is its one sign of refusal.
 * Most tests walk a table of named cases, and the name is printed when a case fails.
 */
#include "core/JsonInput.h"
#include "core/Utf8Text.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>

using namespace tessary;

namespace
{
struct Utf8Case
{
    const char* name;
    // A `std::string` and not a plain pointer, because a case may hold a zero byte; the `s` suffix
    // in the table keeps the bytes after it.
    std::string bytes;
    bool valid;
};

TEST (Utf8Check, AcceptsWellFormedTextAndRefusesWhatTheFrameworkWouldMiscopy)
{
    using namespace std::string_literals;
    const Utf8Case cases[] {
        { "empty", "", true },
        { "ascii with a zero byte", "a\0b"s, true },
        { "two, three and four bytes", "\xC3\xA9 \xE2\x97\x8F \xF0\x9F\x98\x80", true },
        { "highest code point U+10FFFF", "\xF4\x8F\xBF\xBF", true },
        { "last code point before the surrogates U+D7FF", "\xED\x9F\xBF", true },
        { "first code point after the surrogates U+E000", "\xEE\x80\x80", true },
        { "encoded high surrogate U+D800", "\xED\xA0\x80", false },
        { "encoded low surrogate U+DFFF", "\xED\xBF\xBF", false },
        { "encoded surrogate pair of U+1F600", "\xED\xA0\xBD\xED\xB8\x80", false },
        { "overlong slash in two bytes", "\xC0\xAF", false },
        { "overlong in three bytes", "\xE0\x80\xAF", false },
        { "overlong in four bytes", "\xF0\x80\x80\xAF", false },
        { "C1 lead", "\xC1\xBF", false },
        { "truncated three-byte sequence at the end", "ab\xE2\x82", false },
        { "truncated four-byte sequence before ASCII", "\xF0\x9F\x98" "a", false },
        { "stray continuation byte", "a\x80", false },
        { "above U+10FFFF", "\xF4\x90\x80\x80", false },
        { "F5 lead", "\xF5\x80\x80\x80", false },
        { "FF byte", "\xFF", false },
        { "lead followed by a lead", "\xC3\xC3\xA9", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isValidUtf8 (c.bytes), c.valid) << c.name;
}

// Tries all second bytes after each lead from 0x80 up. Lower leads are left out because they are
// ASCII characters that stand alone.
TEST (Utf8Check, EveryTwoByteSequenceAgreesWithTheCodePointRule)
{
    // Independent reference: a two-byte sequence is valid exactly when it encodes U+0080..U+07FF.
    for (int lead = 0x80; lead <= 0xFF; ++lead)
    {
        for (int next = 0; next <= 0xFF; ++next)
        {
            const std::string bytes { static_cast<char> (lead), static_cast<char> (next) };
            const bool twoByteForm = (lead & 0xE0) == 0xC0 && (next & 0xC0) == 0x80;
            // Joins the five payload bits of the lead with the six of the next byte. C1 BF gives
            // 0x7F, which fits in one byte and is refused as overlong; C2 80 gives 0x80, the
            // lowest value allowed.
            const int codePoint = ((lead & 0x1F) << 6) | (next & 0x3F);
            EXPECT_EQ (isValidUtf8 (bytes), twoByteForm && codePoint >= 0x80) << std::hex << lead << " " << next;
        }
    }
}

TEST (Utf8Check, EveryThreeByteSequenceAgreesWithTheCodePointRule)
{
    // Independent reference: a three-byte sequence is valid exactly when it encodes U+0800..U+FFFF outside the
    // surrogates U+D800..U+DFFF. The last byte is a continuation byte throughout; the lead and second byte vary.
    for (int lead = 0xE0; lead <= 0xEF; ++lead)
    {
        for (int next = 0; next <= 0xFF; ++next)
        {
            const std::string bytes { static_cast<char> (lead), static_cast<char> (next), '\x80' };
            const bool threeByteForm = (next & 0xC0) == 0x80;
            // The last byte is 0x80 and adds nothing to the sum. E0 9F gives 0x7C0 and is
            // overlong, E0 A0 gives 0x800, the first valid value, and ED A0 gives 0xD800, the
            // first surrogate.
            const int codePoint = ((lead & 0x0F) << 12) | ((next & 0x3F) << 6);
            const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
            EXPECT_EQ (isValidUtf8 (bytes), threeByteForm && codePoint >= 0x800 && ! surrogate)
                << std::hex << lead << " " << next;
        }
    }
}

TEST (Utf8Check, StringsAreMadeOnlyFromValidBytesAndEndAtTheFirstZero)
{
    // The length counts all ten bytes: three letters, two for the accented one, the zero and four
    // of the tail. The text still ends at the zero.
    EXPECT_EQ (makeStringFromUtf8 ("caf\xC3\xA9\0tail", 10), juce::String::fromUTF8 ("caf\xC3\xA9"));
    EXPECT_EQ (makeStringFromUtf8 ("", 0), juce::String());
    EXPECT_FALSE (makeStringFromUtf8 ("ab\xE2\x82", 4).has_value());
    // Bytes after the first zero are never converted, so they do not count.
    EXPECT_TRUE (makeStringFromUtf8 ("ab\0\xFF", 4).has_value());
}

TEST (Utf8Check, TextFilesDropTheirByteOrderMarkAndAreRefusedWhenMalformedOrTooLarge)
{
    test::TemporaryDirectory folder;
    auto write = [&] (const std::string& name, const std::string& bytes)
    {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before it is read. Binary mode keeps the bytes exactly as given.
        std::ofstream (folder.path() / name, std::ios::binary) << bytes;
        return juce::File (juce::String ((folder.path() / name).string()));
    };

    EXPECT_EQ (readUtf8TextFile (write ("bom", "\xEF\xBB\xBFVersion"), 100), juce::String ("Version"));
    EXPECT_FALSE (readUtf8TextFile (write ("utf16", "\xFF\xFEV\0"), 100).has_value());
    EXPECT_FALSE (readUtf8TextFile (write ("bad", "Version: \xC0\xAF"), 100).has_value());
    // The limit itself is still allowed: 101 bytes are refused here and 100 are read below.
    EXPECT_FALSE (readUtf8TextFile (write ("large", std::string (101, 'a')), 100).has_value());
    EXPECT_EQ (readUtf8TextFile (write ("limit", std::string (100, 'a')), 100)->length(), 100);
    EXPECT_FALSE (readUtf8TextFile (juce::File (juce::String ((folder.path() / "missing").string())), 100).has_value());
}

struct JsonCase
{
    const char* name;
    std::string text;
    bool parsable;
};

// The limit on whole numbers is one of digits, not of value: 1234567890123456789 would fit in 64
// bits, yet its 19 digits are refused. Digits after the point do not count. Exponents may reach
// 999 with either sign, leading zeros aside, and brackets may nest 128 deep. Digits and brackets
// inside texts are passed over.
TEST (JsonPreScan, RefusesNumbersTheParserCannotHoldAndNestingTooDeep)
{
    // In the case with digits after the end, the length 24 is three characters, the zero and
    // twenty digits. The literal is split after the zero because the digits would otherwise be
    // read as part of its octal escape.
    const JsonCase cases[] {
        { "18 digits", "[999999999999999999]", true },
        { "19 digits", "[1234567890123456789]", false },
        { "negative 19 digits", "[-1234567890123456789]", false },
        { "20 digits before a fraction", "[12345678901234567890.5]", false },
        { "long fraction", "[0.12345678901234567890123456789]", true },
        { "exponent 999", "[1e999]", true },
        { "exponent -999 with sign and leading zeros", "[1.5E-000999]", true },
        { "exponent 1000", "[1e1000]", false },
        { "exponent beyond int", "[1e99999999999]", false },
        { "minus before a space", "[- 1]", false },
        { "minus before a letter", "[-x]", false },
        { "minus at the end", "[-", false },
        { "long digits inside a text", "[\"12345678901234567890\"]", true },
        { "escaped quote keeps the text open", "[\"a\\\"12345678901234567890\"]", true },
        { "single-quoted text, which the parser also reads", "['12345678901234567890']", true },
        { "digits after the end of the text are not read", std::string ("[1]\0" "12345678901234567890", 24), true },
        { "128 levels", std::string (128, '[') + std::string (128, ']'), true },
        { "129 levels", std::string (129, '[') + std::string (129, ']'), false },
        { "brackets in texts do not nest", "[\"" + std::string (500, '[') + "\"]", true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (hasParsableNumbersAndDepth (c.text), c.parsable) << c.name;
}

// Each void result below comes from a different check: a bare number where an object or array is
// required, a number with too many digits, malformed UTF-8, and a syntax error.
TEST (JsonPreScan, OutsideJsonParsesOnlyWhatPassesEveryCheck)
{
    EXPECT_EQ (static_cast<int> (parseOutsideJson ("{\"a\": 7}", JsonRoot::objectOrArray)["a"]), 7);
    EXPECT_EQ (static_cast<double> (parseOutsideJson ("-2.5e3", JsonRoot::anyValue)), -2500.0);
    EXPECT_TRUE (parseOutsideJson ("-2.5e3", JsonRoot::objectOrArray).isVoid());
    EXPECT_TRUE (parseOutsideJson ("{\"a\": 1234567890123456789}", JsonRoot::objectOrArray).isVoid());
    EXPECT_TRUE (parseOutsideJson ("{\"a\": \"\xC0\xAF\"}", JsonRoot::objectOrArray).isVoid());
    EXPECT_TRUE (parseOutsideJson ("{\"a\": ", JsonRoot::objectOrArray).isVoid());
}

/** The UTF-8 bytes of a text, to compare exactly. */
std::string bytesOf (const juce::String& text) { return text.toStdString(); }

// The repair reads from left to right and joins a high surrogate only with a low one directly
// behind it. Of two highs before a low, the first becomes U+FFFD and the second forms the pair. A
// sequence cut short is not a surrogate yet and passes through unchanged.
TEST (Surrogates, EncodedSurrogatesBecomeTheCharacterOfTheirPairOrTheReplacementCharacter)
{
    const struct
    {
        const char* name;
        std::string in, out;
    } cases[] {
        { "nothing to repair", "Grin \xC3\xA9 \xF0\x9F\x98\x80", "Grin \xC3\xA9 \xF0\x9F\x98\x80" },
        { "pair of U+1F600", "Grin \xED\xA0\xBD\xED\xB8\x80", "Grin \xF0\x9F\x98\x80" },
        { "pair of U+1F3A7", "\xED\xA0\xBC\xED\xBE\xA7", "\xF0\x9F\x8E\xA7" },
        { "pair of U+10000, the first", "\xED\xA0\x80\xED\xB0\x80", "\xF0\x90\x80\x80" },
        { "pair of U+10FFFF, the last", "\xED\xAF\xBF\xED\xBF\xBF", "\xF4\x8F\xBF\xBF" },
        { "lone high surrogate", "a\xED\xA0\x80" "b", "a\xEF\xBF\xBD" "b" },
        { "lone low surrogate", "\xED\xBF\xBF", "\xEF\xBF\xBD" },
        { "low before high", "\xED\xB8\x80\xED\xA0\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD" },
        { "two highs then a low", "\xED\xA0\xBD\xED\xA0\xBD\xED\xB8\x80", "\xEF\xBF\xBD\xF0\x9F\x98\x80" },
        { "high, a character, then a low", "\xED\xA0\xBD \xED\xB8\x80", "\xEF\xBF\xBD \xEF\xBF\xBD" },
        { "U+D7FF is no surrogate", "\xED\x9F\xBF", "\xED\x9F\xBF" },
        { "cut surrogate is left to the UTF-8 check", "\xED\xA0", "\xED\xA0" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (platform::repairEncodedSurrogates (c.in), c.out) << c.name;
        // The test for surrogates must agree with the repair: it says yes exactly for the texts
        // that the repair changes.
        EXPECT_EQ (platform::holdsEncodedSurrogate (c.in), c.in != c.out) << c.name;
    }
}

TEST (Surrogates, EveryPairGivesTheCharacterItEncodes)
{
    // The framework's own UTF-8 decoder is the reference: each repaired pair must read back as one character,
    // the one the UTF-16 rule gives.
    auto encode = [] (unsigned unit)
    {
        // All surrogates lie in U+D800..U+DFFF, so the first byte is always ED. For 0xD83D the
        // other two are 0x80 | 0x20 = A0 and 0x80 | 0x3D = BD.
        return std::string { '\xED', static_cast<char> (0x80 | ((unit >> 6) & 0x3F)), static_cast<char> (0x80 | (unit & 0x3F)) };
    };

    for (unsigned high = 0xD800; high <= 0xDBFF; ++high)
    {
        // All 1024 highs meet five lows: two at each end of the range and one in the middle.
        for (unsigned low : { 0xDC00u, 0xDC01u, 0xDE00u, 0xDFFEu, 0xDFFFu })
        {
            const auto repaired = platform::repairEncodedSurrogates (encode (high) + encode (low));
            ASSERT_TRUE (isValidUtf8 (repaired)) << std::hex << high << " " << low;
            const auto text = juce::String::fromUTF8 (repaired.data(), (int) repaired.size());
            ASSERT_EQ (text.length(), 1);
            // The UTF-16 rule. For D83D and DE00 it gives 0x10000 + 0x3D * 0x400 + 0x200 =
            // 0x1F600, and the last pair, DBFF and DFFF, gives 0x10FFFF.
            ASSERT_EQ ((unsigned) text[0], 0x10000u + (high - 0xD800u) * 0x400u + (low - 0xDC00u));
        }
    }
}

TEST (Surrogates, JsonEscapesOfSurrogatesGiveValidUtf8EverywhereInTheValue)
{
    const auto grin = std::string ("\xF0\x9F\x98\x80");
    const auto replacement = std::string ("\xEF\xBF\xBD");
    // A raw string, so the escapes reach the parser as written. In `literal` the two backslashes
    // are one escaped backslash, and the `ud83d` after it is plain text.
    const auto reply = parseOutsideJson (R"({"name": "Grin \ud83d\ude00", "lone": "\ud800", "low": "\uDFFF x",
        "reversed": "\ude00\ud83d", "list": [["\ud83c\udfa7"]], "\ud83d\ude00": 1, "literal": "\\ud83d"})",
                                         JsonRoot::objectOrArray);

    EXPECT_EQ (bytesOf (reply["name"]), "Grin " + grin);
    EXPECT_EQ (bytesOf (reply["lone"]), replacement);
    EXPECT_EQ (bytesOf (reply["low"]), replacement + " x");
    EXPECT_EQ (bytesOf (reply["reversed"]), replacement + replacement);
    EXPECT_EQ (bytesOf (reply["list"][0][0]), "\xF0\x9F\x8E\xA7");
    EXPECT_EQ (static_cast<int> (reply.getProperty (juce::Identifier (juce::String::fromUTF8 (grin.c_str())), {})), 1);
    EXPECT_EQ (bytesOf (reply["literal"]), "\\ud83d");

    // The seven names are the six written in plain letters and the escaped pair, which stands
    // sixth and so has index 5.
    const auto& properties = reply.getDynamicObject()->getProperties();
    ASSERT_EQ (properties.size(), 7);
    EXPECT_EQ (properties.getName (5).toString(), juce::String::fromUTF8 (grin.c_str())); // order kept

    // A stored value is read the same way; a bare text is one too.
    EXPECT_EQ (bytesOf (parseOutsideJson ("\"\\ud83d\\ude00\"", JsonRoot::anyValue)), grin);
}

TEST (Surrogates, RawEncodedSurrogatesPassOnlyInStoredValues)
{
    // What the framework stored earlier may hold encoded surrogates; a service reply never may.
    const std::string raw = "[\"Grin \xED\xA0\xBD\xED\xB8\x80\", \"\xED\xA0\x80\"]";
    EXPECT_TRUE (parseOutsideJson (raw, JsonRoot::objectOrArray).isVoid());

    // The root kind decides more than the outermost type: with `anyValue`, encoded surrogates are
    // repaired and not refused. The pair in the first text becomes one character, and the lone
    // high in the second becomes U+FFFD.
    const auto stored = parseOutsideJson (raw, JsonRoot::anyValue);
    ASSERT_TRUE (stored.isArray());
    EXPECT_EQ (bytesOf (stored[0]), "Grin \xF0\x9F\x98\x80");
    EXPECT_EQ (bytesOf (stored[1]), "\xEF\xBF\xBD");

    // Other malformed bytes stay refused in both.
    EXPECT_TRUE (parseOutsideJson ("[\"\xED\xA0\xBD\xC0\xAF\"]", JsonRoot::anyValue).isVoid());
}

TEST (Surrogates, RepairOfParsedValuesKeepsTheLastOfNamesThatBecomeEqual)
{
    // "\ud800" and "\udc00" both become U+FFFD: the later one wins, as the framework keeps the last of repeated names.
    const auto value = parseOutsideJson (R"({"\ud800": 1, "\udc00": 2})", JsonRoot::objectOrArray);
    ASSERT_NE (value.getDynamicObject(), nullptr);
    EXPECT_EQ (value.getDynamicObject()->getProperties().size(), 1);
    EXPECT_EQ (static_cast<int> (value.getProperty (juce::Identifier (juce::String::fromUTF8 ("\xEF\xBF\xBD")), {})), 2);
}

/** A value written out plainly, texts and names as their raw bytes, objects in their property order. */
std::string describe (const juce::var& value)
{
    // Works down through objects and arrays by calling itself. Quotes inside texts are not
    // escaped, so the result is for comparison only and need not be valid JSON.
    if (auto* object = value.getDynamicObject())
    {
        std::string out = "{";
        // `out` holds just the opening bracket before the first property, so a size above 1 means
        // that a comma is due.
        for (const auto& property : object->getProperties())
            out += (out.size() > 1 ? "," : "") + ("\"" + property.name.toString().toStdString() + "\":") + describe (property.value);
        return out + "}";
    }
    if (const auto* array = value.getArray())
    {
        std::string out = "[";
        for (const auto& element : *array)
            out += (out.size() > 1 ? "," : "") + describe (element);
        return out + "]";
    }
    // Quoted, so that the text "1" and the number 1 come out differently.
    if (value.isString())
        return "\"" + value.toString().toStdString() + "\"";
    return value.isVoid() ? "void" : value.toString().toStdString();
}

TEST (Surrogates, NamesEqualOnceRepairedAreOneNameWhoseLastValueInTheTextWins)
{
    const std::string fffd = "\xEF\xBF\xBD", grin = "\xF0\x9F\x98\x80";
    const struct
    {
        const char* name;
        // Chosen for each case, because encoded surrogates as raw bytes pass only with `anyValue`,
        // while escapes pass with either kind.
        JsonRoot root;
        std::string json, value;
    } cases[] {
        { "two lone highs around a lone low", JsonRoot::objectOrArray,
          R"({"\ud800": "one", "\udc00": "two", "\ud800": "three"})", "{\"" + fffd + "\":\"three\"}" },
        { "a lone low last", JsonRoot::objectOrArray, R"({"\ud800": 1, "\udc00": 2})", "{\"" + fffd + "\":2}" },
        { "an escaped U+FFFD last", JsonRoot::objectOrArray, R"({"\udfff": 1, "\uFFFD": 2})", "{\"" + fffd + "\":2}" },
        { "the character, its escape pair, the character", JsonRoot::objectOrArray,
          "{\"" + grin + "\": 1, \"\\ud83d\\ude00\": 2, \"" + grin + "\": 3}", "{\"" + grin + "\":3}" },
        { "the escape pair, the character, the escape pair", JsonRoot::objectOrArray,
          "{\"\\ud83d\\ude00\": 1, \"" + grin + "\": 2, \"\\uD83D\\uDE00\": 3}", "{\"" + grin + "\":3}" },
        { "the first place is kept", JsonRoot::objectOrArray, R"({"b": 1, "\ud800": 2, "a": 3, "\udc00": 4})",
          "{\"b\":1,\"" + fffd + "\":4,\"a\":3}" },
        { "a high before a pair", JsonRoot::objectOrArray, R"({"\ud83d\ud83d\ude00": 1, "x\ud83d": 2})",
          "{\"" + fffd + grin + "\":1,\"x" + fffd + "\":2}" },
        { "an escaped backslash starts no escape", JsonRoot::objectOrArray, R"({"\\ud800": 1, "\ud800": 2})",
          "{\"\\ud800\":1,\"" + fffd + "\":2}" },
        { "an upper-case U is no unicode escape", JsonRoot::objectOrArray, R"({"\Ud800": 1})", "{\"Ud800\":1}" },
        { "a cut escape stays a syntax error", JsonRoot::objectOrArray, R"({"\ud80": 1})", "void" },
        { "inside a nested object", JsonRoot::objectOrArray, R"([{"\udbff": 1, "\udfff": 2}])",
          "[{\"" + fffd + "\":2}]" },
        { "a single-quoted value holding a double quote", JsonRoot::objectOrArray,
          R"({"a": '\ud800" \ud83d\ude00', "\ud800": 1})", "{\"a\":\"" + fffd + "\" " + grin + "\"," + "\"" + fffd + "\":1}" },
        { "a quote inside a double-quoted name", JsonRoot::objectOrArray, R"({"'\ud800": 1, "'\udc00": 2})",
          "{\"'" + fffd + "\":2}" },
        { "a stored encoded surrogate between two escapes", JsonRoot::anyValue,
          "{\"\\udc00\": \"one\", \"\xED\xA0\x80\": \"two\", \"\\udc00\": \"three\"}", "{\"" + fffd + "\":\"three\"}" },
        { "a stored high does not join an escaped low", JsonRoot::anyValue, "[\"\xED\xA0\xBD\\ude00\"]",
          "[\"" + fffd + fffd + "\"]" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (describe (parseOutsideJson (c.json, c.root)), c.value) << c.name;
}

struct IntCase
{
    const char* name;
    juce::var value;
    // Empty when the value must be refused, which is not the same as a result of 0.
    std::optional<int> expected;
};

TEST (CheckedNumbers, IntsComeOnlyFromFiniteValuesInRange)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto infinity = std::numeric_limits<double>::infinity();
    const IntCase cases[] {
        { "int", 200, 200 },
        { "int64 in range", juce::var ((juce::int64) -2147483648LL), std::numeric_limits<int>::min() },
        { "int64 above", juce::var ((juce::int64) 3000000000LL), std::nullopt },
        { "double cut toward zero", 2147483647.9, 2147483647 },
        { "negative double cut toward zero", -7.9, -7 },
        { "double at the lowest int", -2147483648.0, std::numeric_limits<int>::min() },
        { "double just below", -2147483649.0, std::nullopt },
        { "double 2^31", 2147483648.0, std::nullopt },
        { "huge double", 1e300, std::nullopt },
        { "not a number", nan, std::nullopt },
        { "infinity", infinity, std::nullopt },
        { "true", true, 1 },
        { "text", "200", 200 },
        { "text with white space and a tail", " 42abc", 42 },
        { "text at the lowest int", "-2147483648", std::numeric_limits<int>::min() },
        { "text one above the highest int", "2147483648", std::nullopt },
        { "text of 20 digits", "99999999999999999999", std::nullopt },
        { "text without digits", "abc", 0 },
        { "empty text", "", 0 },
        { "missing", juce::var(), std::nullopt },
        { "object", juce::var (new juce::DynamicObject()), std::nullopt },
        { "array", juce::Array<juce::var> { 1 }, std::nullopt },
    };

    for (const auto& c : cases)
        EXPECT_EQ (toCheckedInt (c.value), c.expected) << c.name;
}

TEST (CheckedNumbers, Int64sAndFlags)
{
    // Both ends of the 64-bit range are accepted as text, and one past the top is refused without
    // wrapping round.
    EXPECT_EQ (toCheckedInt64 ("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ (toCheckedInt64 ("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ (toCheckedInt64 ("9223372036854775808"), std::nullopt);
    EXPECT_EQ (toCheckedInt64 (9.3e18), std::nullopt);
    // The lowest value is -2^63, which a double holds exactly, so it is accepted; 9.3e18 above
    // lies past the highest, about 9.22e18.
    EXPECT_EQ (toCheckedInt64 (-9223372036854775808.0), std::numeric_limits<std::int64_t>::min());

    // Texts count as true for a number other than 0 or for a word such as yes or true, in either
    // case and after white space. A number too long to hold counts as false, as does a void value.
    EXPECT_TRUE (toCheckedBool ("-2147483648"));
    EXPECT_TRUE (toCheckedBool (" yes"));
    EXPECT_TRUE (toCheckedBool ("TRUE"));
    // Cut to an int this would be 0, so a flag from a double must be compared with zero before any
    // cutting.
    EXPECT_TRUE (toCheckedBool (0.5));
    EXPECT_FALSE (toCheckedBool ("0"));
    EXPECT_FALSE (toCheckedBool ("99999999999999999999"));
    EXPECT_FALSE (toCheckedBool (juce::var()));
}
} // namespace
