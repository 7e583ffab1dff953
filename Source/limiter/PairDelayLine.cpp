/*
 * A ring buffer in which `position` marks the oldest entry: Process reads that entry out and puts
 * the newest input in its place.
 */
#include "limiter/PairDelayLine.h"

#include <algorithm>

namespace spatial
{
void PairDelayLine::Resize (std::uint32_t n, double fill)
{
    if (n == size)
        return;
    std::vector<Pair> resized (n, Pair::Both (fill));
    // Going from 5 to 3 entries with position 4 keeps old entries 1, 2 and 3.
    const std::uint32_t kept = std::min (n, size);
    // Oldest first, entry `position` is the oldest of the old line.
    for (std::uint32_t j = 0; j < kept; ++j)
        resized[n - kept + j] = entries[(position + size - kept + j) % size];
    entries = std::move (resized);
    size = n;
    position = 0;
}

void PairDelayLine::Fill (double fill) noexcept
{
    std::fill (entries.begin(), entries.end(), Pair::Both (fill));
    position = 0;
}

void PairDelayLine::Process (const Pair* input, Pair* output, std::size_t n) noexcept
{
    if (size == 0)
    {
        std::copy_n (input, n, output);
        return;
    }
    for (std::size_t i = 0; i < n; ++i)
    {
        // Copied first, since writing output[i] may overwrite input[i].
        const Pair x = input[i];
        output[i] = entries[position];
        entries[position] = x;
        if (++position >= size)
            position = 0;
    }
}
} // namespace spatial
