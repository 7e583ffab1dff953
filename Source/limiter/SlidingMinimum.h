// The running minimum of the last g pairs, as an 8-ary tree.
#pragma once

#include "limiter/PairBlock.h"

#include <cstdint>
#include <vector>

namespace spatial
{
/** Keeps the per-channel minimum of the last `leafCount` pushed pairs in an 8-ary tree: the leaves, then each
    level above with (padded size below) / 8 nodes, every level of more than one node padded to a multiple of 8
    with the largest finite double, up to the one-node root. A push updates one node per level. Create
    allocates; Push does not. */
struct SlidingMinimum
{
    std::uint32_t leafCount = 0;
    std::vector<Pair> nodes;
    std::uint32_t rootIndex = 0;
    std::uint32_t writePosition = 0;

    /** A tree of g leaves with every node 0 (a gain of 0 until Fill) except the padding; writes start at leaf 0. */
    void Create (std::uint32_t g);
    /** Every leaf and inner node `value` (padding kept), writes from leaf 0 again. */
    void Fill (double value) noexcept;
    /** Writes the pair into the next leaf (the oldest one) and returns the minimum of the last leafCount pairs. */
    Pair Push (Pair value) noexcept;
};
} // namespace spatial
