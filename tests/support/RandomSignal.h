// Reproducible white noise in [−1, 1) for the signal-processing tests.
#pragma once

#include <cstddef>
#include <random>
#include <vector>

namespace spatial::test
{
inline std::vector<float> RandomSignal (std::size_t frames, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-1.0f, 1.0f);
    std::vector<float> signal (frames);
    for (float& sample : signal)
        sample = distribution (generator);
    return signal;
}
} // namespace spatial::test
