// Layout of the generated headphone-EQ data (HpeqIrData.cpp, written by tools/eq-generator).
#pragma once

#include <cstddef>
#include <cstdint>

namespace spatial::hpeq_data
{
inline constexpr std::size_t kIdSlots = 153;       // ids 0 .. 152
inline constexpr std::size_t kResponseCount = 123; // distinct responses
inline constexpr std::size_t kTapCount = 256;
inline constexpr std::uint8_t kNoResponse = 0xFF;

// Index into kResponseBits for each id; kNoResponse for id 0.
extern const std::uint8_t kResponseOfId[kIdSlots];
// IEEE 754 single-precision bit patterns, tap 0 first.
extern const std::uint32_t kResponseBits[kResponseCount][kTapCount];
}  // namespace spatial::hpeq_data
