// Slow, obviously correct references for the equaliser tests: reproducible noise and direct convolution in
// double precision.
#pragma once

#include "RandomSignal.h"

#include <cstddef>
#include <vector>

namespace spatial::test
{
/** Random taps scaled so that the sum of their magnitudes is 1: a full-scale input never filters to more than
    full scale, so errors read directly as a share of full scale. */
inline std::vector<float> RandomResponse (std::size_t taps, unsigned seed)
{
    std::vector<float> response = RandomSignal (taps, seed);
    double sum = 0.0;
    for (float tap : response)
        sum += tap < 0.0f ? -tap : tap;
    for (float& tap : response)
        tap = static_cast<float> (tap / sum);
    return response;
}

inline std::vector<float> UnitImpulse (std::size_t taps)
{
    std::vector<float> response (taps, 0.0f);
    response[0] = 1.0f;
    return response;
}

/** y[n] = sum over j of h[j] x[n - j], the input being 0 before its start. */
inline std::vector<double> DirectConvolution (const std::vector<float>& input, const std::vector<float>& response)
{
    std::vector<double> output (input.size(), 0.0);
    for (std::size_t n = 0; n < input.size(); ++n)
    {
        double sum = 0.0;
        for (std::size_t j = 0; j < response.size() && j <= n; ++j)
            sum += static_cast<double> (response[j]) * static_cast<double> (input[n - j]);
        output[n] = sum;
    }
    return output;
}
} // namespace spatial::test
