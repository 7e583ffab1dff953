// Designs the 123 distinct headphone-EQ responses (see HpeqDesign.cpp for the method).
#pragma once

#include <string>
#include <vector>

namespace eqgen
{
constexpr std::size_t kHpeqTaps = 256;

struct HpeqResponse
{
    std::vector<int> ids;       // ascending; ids[0] names the response
    std::vector<float> taps;    // kHpeqTaps stored taps
};

// Returns the responses in order of their first id; throws with a reason when a property cannot be met.
std::vector<HpeqResponse> DesignHpeqTable(std::string& report);
}  // namespace eqgen
