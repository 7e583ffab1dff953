// The built-in headphone-EQ responses: one minimum-phase response of kHpeqIrSize single-precision taps for each
// headset id from 1 to 152, looked up by id.  Constant data, no state: any thread may call these at any time.
//
//     std::vector<float> taps = spatial::LookupHpeqIr(headsetId);  // always kHpeqIrSize taps
#pragma once

#include <cstddef>
#include <vector>

namespace spatial
{
// Length of every headphone-EQ response.
inline constexpr std::size_t kHpeqIrSize = 256;

// kHpeqIrSize taps: 1.0 at tap 0, 0.0 elsewhere, a response that leaves the signal unchanged.
std::vector<float> MakeHpeqUnitImpulse();

// The stored taps of a headset id from 1 to 152; the unit impulse for every other id (0 means no EQ).
std::vector<float> LookupHpeqIr(const int& headsetId);
}  // namespace spatial
