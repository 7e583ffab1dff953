// Per-degree gains that widen an encoded source by its spread (generated data, see ShSpreadGainTable.cpp).
#pragma once

#include <array>

namespace spatial
{
/** Smallest spread, in whole degrees, at which each ambisonic order 0..3 applies spread gains (order 0 never). */
extern const std::array<int, 4> kShMinimumSpread;

/** Index in kShSpreadGains of the first row of each ambisonic order 0..3. */
extern const std::array<int, 4> kShSpreadFirstRow;

/** Entry 0 is order 0; then, per order N = 1..3, one row of N + 1 gains (degree 0..N) for every whole spread from
    the order's minimum to 360 degrees. */
extern const std::array<float, 2898> kShSpreadGains;
} // namespace spatial
