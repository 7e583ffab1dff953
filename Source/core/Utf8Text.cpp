#include "core/Utf8Text.h"

#include <cstring>
#include <limits>

namespace tessary
{
namespace
{
bool isContinuation (unsigned char byte) noexcept { return (byte & 0xC0) == 0x80; }

/** The length of the sequence that `lead` opens, and the range its second byte must lie in so that the
    sequence is neither overlong nor above U+10FFFF; 0 for a byte that opens nothing. */
struct SequenceRule
{
    int length;
    unsigned char secondMin, secondMax;
};

SequenceRule ruleFor (unsigned char lead) noexcept
{
    if (lead < 0x80) return { 1, 0, 0 };
    if (lead < 0xC2) return { 0, 0, 0 }; // continuation bytes, and C0/C1 which only start overlong forms
    if (lead < 0xE0) return { 2, 0x80, 0xBF };
    if (lead == 0xE0) return { 3, 0xA0, 0xBF };
    if (lead < 0xF0) return { 3, 0x80, 0xBF };
    if (lead == 0xF0) return { 4, 0x90, 0xBF };
    if (lead < 0xF4) return { 4, 0x80, 0xBF };
    if (lead == 0xF4) return { 4, 0x80, 0x8F };
    return { 0, 0, 0 };
}

constexpr std::string_view byteOrderMark { "\xEF\xBB\xBF" };
} // namespace

bool isValidUtf8 (std::string_view bytes) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*> (bytes.data());
    const auto size = bytes.size();

    for (std::size_t i = 0; i < size;)
    {
        const auto rule = ruleFor (p[i]);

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

std::optional<juce::String> makeStringFromUtf8 (const void* data, std::size_t size)
{
    if (size == 0)
        return juce::String();

    const auto* text = static_cast<const char*> (data);
    const auto length = strnlen (text, size);

    if (length > static_cast<std::size_t> (std::numeric_limits<int>::max()) || ! isValidUtf8 ({ text, length }))
        return std::nullopt;

    return juce::String::fromUTF8 (text, static_cast<int> (length));
}

std::optional<juce::String> readUtf8TextFile (const juce::File& file, std::size_t maxBytes)
{
    juce::FileInputStream in (file);

    if (! in.openedOk() || in.getTotalLength() < 0 || static_cast<std::uint64_t> (in.getTotalLength()) > maxBytes)
        return std::nullopt;

    juce::MemoryBlock bytes;
    in.readIntoMemoryBlock (bytes);

    if (! in.getStatus().wasOk() || bytes.getSize() > maxBytes)
        return std::nullopt;

    std::string_view text (static_cast<const char*> (bytes.getData()), bytes.getSize());

    if (text.substr (0, byteOrderMark.size()) == byteOrderMark)
        text.remove_prefix (byteOrderMark.size());

    return makeStringFromUtf8 (text.data(), text.size());
}
} // namespace tessary
