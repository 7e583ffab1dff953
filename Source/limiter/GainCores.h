// The output limiter's two gain cores, and the cross-fade that chooses between them.
#pragma once

#include "limiter/OutputLimiter.h"

#include <span>

namespace spatial
{
/** Splits the block into a low, a mid and a high band, derives one gain from the summed band magnitudes,
    spreads its reduction over the bands by their smoothed levels, holds each band's gain over the look-ahead
    window and sums the gained, delayed bands. In place; at most 32 pairs at the core rate. */
void ThreeBandCore (OutputLimiter* limiter, std::span<Pair> block) noexcept;

/** The same with one band. */
void WidebandCore (OutputLimiter* limiter, std::span<Pair> block) noexcept;

/** Runs the core the detector mode asks for, or both while the limiter cross-fades between them. */
void ProcessCores (OutputLimiter* limiter, std::span<Pair> block) noexcept;
} // namespace spatial
