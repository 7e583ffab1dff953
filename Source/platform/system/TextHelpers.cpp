/*
 * Checks, trims and repairs text byte by byte. Both UTF-8 validators run one scanner, which asks
 * ruleFor what each lead byte allows; they differ only in whether ED may open a surrogate. Finding
 * and repairing surrogates share surrogateAt, which judges three bytes by themselves and so works
 * on malformed input too. Environment values pass through checkedOutsideText, which joins the
 * length limit to the strict validator. Nothing here keeps state between calls.
 */
#include "platform/system/TextHelpers.h"

#include <cstdlib>
#include <cstring>

namespace tessary::platform
{
namespace
{
constexpr std::string_view blanks = " \t\r\n";

constexpr char toLowerAscii (char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char> (c - 'A' + 'a') : c;
}

bool isContinuation (unsigned char byte) noexcept { return (byte & 0xC0) == 0x80; }

/** The length of the sequence that `lead` opens, and the range its second byte must lie in so that the
    sequence is neither overlong, nor a surrogate (U+D800 to U+DFFF) unless those pass, nor above U+10FFFF;
    0 for a byte that opens nothing. */
struct SequenceRule
{
    int length;
    unsigned char secondMin, secondMax;
};

SequenceRule ruleFor (unsigned char lead, bool surrogatesPass) noexcept
{
    if (lead < 0x80) return { 1, 0, 0 };
    if (lead < 0xC2) return { 0, 0, 0 }; // continuation bytes, and C0/C1 which only start overlong forms
    if (lead < 0xE0) return { 2, 0x80, 0xBF };
    // E0 and ED must be tested before the general three-byte line, which lets any continuation
    // byte follow. E0 9F BF, for one, would spell U+07FF, which fits in two bytes.
    if (lead == 0xE0) return { 3, 0xA0, 0xBF };
    if (lead == 0xED && ! surrogatesPass) return { 3, 0x80, 0x9F };
    if (lead < 0xF0) return { 3, 0x80, 0xBF };
    if (lead == 0xF0) return { 4, 0x90, 0xBF };
    if (lead < 0xF4) return { 4, 0x80, 0xBF };
    if (lead == 0xF4) return { 4, 0x80, 0x8F };
    return { 0, 0, 0 };
}

bool isWellFormedUtf8 (std::string_view bytes, bool surrogatesPass) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*> (bytes.data());
    const auto size = bytes.size();

    for (std::size_t i = 0; i < size;)
    {
        const auto rule = ruleFor (p[i], surrogatesPass);

        // Comparing with what is left keeps every read below inside the view; a sequence cut off
        // at the end fails here.
        if (rule.length == 0 || size - i < static_cast<std::size_t> (rule.length))
            return false;

        if (rule.length > 1)
        {
            if (p[i + 1] < rule.secondMin || p[i + 1] > rule.secondMax)
                return false;

            for (int k = 2; k < rule.length; ++k)
                if (! isContinuation (p[i + static_cast<std::size_t> (k)]))
                    return false;
        }

        i += static_cast<std::size_t> (rule.length);
    }

    return true;
}

/** The UTF-16 code unit of the encoded surrogate at `p`, or 0 when the three bytes there are none. */
unsigned surrogateAt (const unsigned char* p, std::size_t left) noexcept
{
    if (left < 3 || p[0] != 0xED || p[1] < 0xA0 || p[1] > 0xBF || ! isContinuation (p[2]))
        return 0;

    // ED A0 BD gives D000 | (20 << 6) | 3D = D83D in hex. The smallest result is D800, so 0 is
    // free to mean no surrogate.
    return 0xD000u | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
}

bool isHighSurrogate (unsigned unit) noexcept { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate (unsigned unit) noexcept { return unit >= 0xDC00 && unit <= 0xDFFF; }

void appendFourByteCharacter (std::string& out, unsigned codePoint)
{
    out += static_cast<char> (0xF0 | (codePoint >> 18));
    out += static_cast<char> (0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char> (0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char> (0x80 | (codePoint & 0x3F));
}

constexpr std::string_view replacementCharacter { "\xEF\xBF\xBD" };
} // namespace

std::string_view trimmed (std::string_view text) noexcept
{
    const auto first = text.find_first_not_of (blanks);

    // substr would throw on npos, and in a noexcept function that ends the process.
    if (first == std::string_view::npos)
        return {};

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

bool isValidUtf8 (std::string_view bytes) noexcept
{
    return isWellFormedUtf8 (bytes, false);
}

bool isValidUtf8AllowingSurrogates (std::string_view bytes) noexcept
{
    return isWellFormedUtf8 (bytes, true);
}

bool holdsEncodedSurrogate (std::string_view bytes) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*> (bytes.data());

    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (surrogateAt (p + i, bytes.size() - i) != 0)
            return true;

    return false;
}

std::string repairEncodedSurrogates (std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*> (bytes.data());
    const auto size = bytes.size();
    std::string out;
    // The output never outgrows the input: a pair shrinks from six bytes to four, and a
    // replacement is three bytes for three.
    out.reserve (size);

    for (std::size_t i = 0; i < size;)
    {
        const auto unit = surrogateAt (p + i, size - i);

        if (unit == 0)
        {
            out += bytes[i++];
            continue;
        }

        const auto next = i + 3 < size ? surrogateAt (p + i + 3, size - i - 3) : 0u;

        if (isHighSurrogate (unit) && isLowSurrogate (next))
        {
            // In hex, D83D followed by DE00 gives 10000 + (3D << 10) + 200 = 1F600, written as F0
            // 9F 98 80.
            appendFourByteCharacter (out, 0x10000u + ((unit - 0xD800u) << 10) + (next - 0xDC00u));
            i += 6;
        }
        else
        {
            // Only this half is consumed, so what follows is judged afresh: high, high, low
            // becomes U+FFFD and then one joined character.
            out += replacementCharacter;
            i += 3;
        }
    }

    return out;
}

std::optional<std::string_view> checkedOutsideText (std::string_view text) noexcept
{
    if (text.size() > maxOutsideTextBytes || ! isValidUtf8 (text))
        return std::nullopt;

    return text;
}

const char* readEnvironment (const char* name) noexcept
{
    const char* value = std::getenv (name);

    if (value == nullptr || *value == '\0')
        return nullptr;

    // Looking one byte beyond the limit is enough to tell that a value is too long, without
    // measuring all of it. The result points into the environment itself, so a later change of the
    // variable may invalidate it.
    return checkedOutsideText ({ value, strnlen (value, maxOutsideTextBytes + 1) }) ? value : nullptr;
}
} // namespace tessary::platform
