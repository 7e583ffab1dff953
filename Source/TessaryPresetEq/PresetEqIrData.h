// Layout of the generated preset-EQ data (PresetEqIrData.cpp, written by tools/eq-generator).
#pragma once

#include <cstddef>
#include <cstdint>

namespace spatial::preseteq_data
{
inline constexpr std::size_t kPresetCount = 3;  // preset ids 1 .. 3
inline constexpr std::size_t kTapCount = 512;

// IEEE 754 single-precision bit patterns, tap 0 first; row p holds preset id p + 1.
extern const std::uint32_t kPresetBits[kPresetCount][kTapCount];
}  // namespace spatial::preseteq_data
