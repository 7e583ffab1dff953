// Designs the three 512-tap preset-EQ responses.
#pragma once

#include <string>
#include <vector>

namespace eqgen
{
constexpr std::size_t kPresetTaps = 512;

// Taps of the preset ids 1, 2 and 3 in order; throws with a reason when a figure cannot be met.
std::vector<std::vector<float>> DesignPresets(std::string& report);
}  // namespace eqgen
