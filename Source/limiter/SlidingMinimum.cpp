/*
 * Keeps a running minimum in a tree stored in one array, level by level from the leaves to the
 * root. Create fixes the layout and must come before Fill and Push. Push overwrites the oldest
 * leaf and recomputes just the nodes above it.
 */
#include "limiter/SlidingMinimum.h"

#include <limits>

namespace spatial
{
namespace
{
constexpr std::uint32_t kFanOut = 8;
// No finite value is larger, so padding never displaces a real entry in Min.
constexpr double kPadding = std::numeric_limits<double>::max();

std::uint32_t PaddedSize (std::uint32_t count) noexcept
{
    return count > 1 ? (count + kFanOut - 1) / kFanOut * kFanOut : count;
}

/** Calls level (offset, count, paddedSize) for each level below the root, leaves first, and returns the
    root's index. */
template <typename Level>
std::uint32_t ForEachLevel (std::uint32_t leafCount, Level&& level)
{
    // For 20 leaves: padded to 24, then 3 nodes padded to 8, so the root is at index 32. A single
    // leaf is its own root.
    std::uint32_t offset = 0;
    for (std::uint32_t count = leafCount; count > 1;)
    {
        const std::uint32_t padded = PaddedSize (count);
        level (offset, count, padded);
        offset += padded;
        count = padded / kFanOut;
    }
    return offset;
}
} // namespace

void SlidingMinimum::Create (std::uint32_t g)
{
    leafCount = g;
    rootIndex = ForEachLevel (g, [] (std::uint32_t, std::uint32_t, std::uint32_t) {});
    nodes.assign (rootIndex + 1, Pair {});
    ForEachLevel (g, [this] (std::uint32_t offset, std::uint32_t count, std::uint32_t padded) {
        for (std::uint32_t i = count; i < padded; ++i)
            nodes[offset + i] = Pair::Both (kPadding);
    });
    writePosition = 0;
}

void SlidingMinimum::Fill (double value) noexcept
{
    ForEachLevel (leafCount, [this, value] (std::uint32_t offset, std::uint32_t count, std::uint32_t) {
        for (std::uint32_t i = 0; i < count; ++i)
            nodes[offset + i] = Pair::Both (value);
    });
    nodes[rootIndex] = Pair::Both (value);
    writePosition = 0;
}

Pair SlidingMinimum::Push (Pair value) noexcept
{
    std::uint32_t index = writePosition;
    nodes[index] = value;
    if (++writePosition >= leafCount)
        writePosition = 0;

    std::uint32_t offset = 0;
    for (std::uint32_t count = leafCount; count > 1;)
    {
        const std::uint32_t padded = PaddedSize (count);
        // Clearing the low three bits finds the start of the group of eight: leaf 13 belongs to
        // leaves 8 to 15, and its parent is node 1 of the next level.
        const Pair* group = &nodes[offset + (index & ~(kFanOut - 1))];
        Pair minimum = group[0];
        for (std::uint32_t i = 1; i < kFanOut; ++i)
            minimum = Min (minimum, group[i]);
        offset += padded;
        index /= kFanOut;
        nodes[offset + index] = minimum;
        count = padded / kFanOut;
    }
    return nodes[rootIndex];
}
} // namespace spatial
