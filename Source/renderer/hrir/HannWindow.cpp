/*
 * Fills a channel with a full Hann window or with only its rising half.
 */
#include "renderer/hrir/HannWindow.h"

#include <cmath>

namespace spatial
{
void FillHannWindow(bool full, std::size_t n, AudioChannel& channel)
{
    // With n = 4 the half form divides by 7, so its last sample is about 0.95 and not 1.
    const float denominator = full ? static_cast<float>(n - 1) : static_cast<float>(2 * n - 1);
    const float step = 6.2831855f / denominator;
    for (std::size_t i = 0; i < n; ++i)
        channel[i] = 0.5f * (1.0f - std::cos(step * static_cast<float>(i)));
}
} // namespace spatial
