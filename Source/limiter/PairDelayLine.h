// A delay line of pairs.
#pragma once

#include "limiter/PairBlock.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace spatial
{
/** Delays pairs by `size` samples (0 passes them through). Resize allocates; Process does not. */
struct PairDelayLine
{
    std::vector<Pair> entries;
    std::uint32_t size = 0;
    std::uint32_t position = 0;

    /** A new length that keeps the most recent history: the newest min (n, size) pairs stay in order and will
        leave last, the other slots hold `fill` (so a longer line first outputs `fill`). Nothing happens when n
        is the current size. */
    void Resize (std::uint32_t n, double fill);
    /** Every entry `fill`, position 0. */
    void Fill (double fill) noexcept;
    /** output[i] = the input of `size` pairs earlier; input and output may be the same memory. */
    void Process (const Pair* input, Pair* output, std::size_t n) noexcept;
};
} // namespace spatial
