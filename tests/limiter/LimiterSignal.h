// Test signals and a small owner for the limiter tests.
#pragma once

#include "limiter/OutputLimiter.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace spatial::test
{
struct LimiterDeleter
{
    void operator() (OutputLimiter* limiter) const { OutputLimiter::Destroy (limiter); }
};
using LimiterPtr = std::unique_ptr<OutputLimiter, LimiterDeleter>;

/** Created, prepared, configured and reset: ready for its first block. */
inline LimiterPtr MakeLimiter (double rate, const LimiterSettings& settings = {})
{
    LimiterPtr limiter (OutputLimiter::Create());
    OutputLimiter::Prepare (limiter.get(), rate);
    OutputLimiter::ApplyParameters (limiter.get(), settings);
    OutputLimiter::Reset (limiter.get());
    return limiter;
}

inline std::vector<float> Sine (std::size_t frames, double frequency, double rate, double amplitude,
                                double phase = 0.0)
{
    std::vector<float> signal (frames);
    for (std::size_t n = 0; n < frames; ++n)
        signal[n] = static_cast<float> (amplitude * std::sin (2.0 * std::numbers::pi * frequency * n / rate + phase));
    return signal;
}

/** Uniform noise of the given peak, clipped at `clip`. */
inline std::vector<float> ClippedNoise (std::size_t frames, double peak, double clip, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> value (-peak, peak);
    std::vector<float> signal (frames);
    for (float& s : signal)
        s = static_cast<float> (std::fmax (-clip, std::fmin (clip, value (random))));
    return signal;
}

/** Alternating-sign impulses of the given height every `period` frames over silence. */
inline std::vector<float> ImpulseTrain (std::size_t frames, std::size_t period, double height)
{
    std::vector<float> signal (frames, 0.0f);
    for (std::size_t n = 0; n < frames; n += period)
        signal[n] = static_cast<float> ((n / period) % 2 == 0 ? height : -height);
    return signal;
}
} // namespace spatial::test
