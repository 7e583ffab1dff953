#include "state/ValueTreeDataCheck.h"

#include "platform/system/TextHelpers.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_set>

namespace tessary
{
namespace
{
/** The kinds of value the framework writes, by the byte that opens each. */
enum ValueKind : std::uint8_t
{
    kindInt = 1,
    kindTrue = 2,
    kindFalse = 3,
    kindDouble = 4,
    kindString = 5,
    kindInt64 = 6,
    kindArray = 7,
    kindBinary = 8,
    kindUndefined = 9
};

/** Walks the data as the framework's reader would, never past its end. */
class Walker
{
public:
    Walker (const void* dataIn, std::size_t sizeIn)
        : data (static_cast<const unsigned char*> (dataIn)), size (sizeIn)
    {
    }

    bool tree (int depth)
    {
        std::string_view type;
        int properties = 0;

        if (depth > maxValueTreeDepth || ! string (type) || type.empty() || ! count (properties, 3))
            return false;

        // The framework compares a repeated name's old and new values, which for two empty binaries hands
        // memcmp a null pointer; its writer never repeats a name.
        std::unordered_set<std::string_view> names;

        for (int i = 0; i < properties; ++i)
        {
            std::string_view name;
            if (! string (name) || name.empty() || ! names.insert (name).second || ! value (depth + 1))
                return false;
        }

        int children = 0;
        if (! count (children, 4))
            return false;

        for (int i = 0; i < children; ++i)
            if (! tree (depth + 1))
                return false;

        return true;
    }

private:
    const unsigned char* data;
    std::size_t size;
    std::size_t position = 0;

    std::size_t left() const noexcept { return size - position; }

    bool skip (std::size_t bytes) noexcept
    {
        if (bytes > left())
            return false;
        position += bytes;
        return true;
    }

    bool byte (std::uint8_t& out) noexcept
    {
        if (left() < 1)
            return false;
        out = data[position++];
        return true;
    }

    /** A double, as the framework writes it: its bits as a little-endian 64-bit integer. No state holds one that
        is not finite, and the framework turns numbers into integers and texts by conversions that are undefined
        for those. */
    bool finiteDouble() noexcept
    {
        if (left() < 8)
            return false;

        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= static_cast<std::uint64_t> (data[position++]) << (8 * i);

        return std::isfinite (std::bit_cast<double> (bits));
    }

    /** A zero-terminated UTF-8 text, the terminator inside the data. */
    bool string (std::string_view& out) noexcept
    {
        const auto* start = data + position;
        const auto* end = static_cast<const unsigned char*> (std::memchr (start, 0, left()));

        if (end == nullptr)
            return false;

        out = { reinterpret_cast<const char*> (start), static_cast<std::size_t> (end - start) };
        position += out.size() + 1;
        return platform::isValidUtf8AllowingSurrogates (out);
    }

    /** The framework's compressed int: a byte holding the sign and the number of little-endian bytes that
        follow (at most four). Counts and sizes are never negative. */
    bool compressedInt (int& out) noexcept
    {
        std::uint8_t head = 0;
        if (! byte (head))
            return false;

        const int bytes = head & 0x7f;
        if ((head & 0x80) != 0 || bytes > 4 || static_cast<std::size_t> (bytes) > left())
            return false;

        std::uint32_t number = 0;
        for (int i = 0; i < bytes; ++i)
            number |= static_cast<std::uint32_t> (data[position++]) << (8 * i);

        if (number > static_cast<std::uint32_t> (std::numeric_limits<int>::max()))
            return false;

        out = static_cast<int> (number);
        return true;
    }

    /** A count of items that take at least `minItemBytes` each, so the rest of the data must hold them all. */
    bool count (int& out, std::size_t minItemBytes) noexcept
    {
        return compressedInt (out) && out <= maxValueTreeCount
               && static_cast<std::size_t> (out) <= left() / minItemBytes;
    }

    bool value (int depth)
    {
        int bytes = 0;
        if (! compressedInt (bytes))
            return false;

        if (bytes == 0)
            return true; // void

        std::uint8_t kind = 0;
        if (static_cast<std::size_t> (bytes) > left() || ! byte (kind))
            return false;

        const auto payload = static_cast<std::size_t> (bytes) - 1;

        switch (kind)
        {
            case kindTrue:
            case kindFalse:
            case kindUndefined:
                return payload == 0;

            case kindInt:
                return payload == 4 && skip (4);

            case kindInt64:
                return payload == 8 && skip (8);

            case kindDouble:
                return payload == 8 && finiteDouble();

            case kindString:
            {
                const std::string_view text (reinterpret_cast<const char*> (data + position), payload);
                return skip (payload) && platform::isValidUtf8AllowingSurrogates (text);
            }

            case kindBinary:
                return skip (payload);

            case kindArray:
                return array (depth + 1, payload);

            default:
                return false;
        }
    }

    /** The elements of an array, which must fill exactly the `payload` bytes its size announced. */
    bool array (int depth, std::size_t payload)
    {
        const auto start = position;
        int elements = 0;

        if (depth > maxValueTreeDepth || ! count (elements, 1))
            return false;

        for (int i = 0; i < elements; ++i)
            if (! value (depth))
                return false;

        return position - start == payload;
    }
};
} // namespace

bool canReadValueTreeData (const void* data, std::size_t size)
{
    if (data == nullptr || size == 0)
        return false;

    return Walker (data, size).tree (0);
}
} // namespace tessary
