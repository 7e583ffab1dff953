// The interaural cues of what the renderer puts out: level and time differences of two ear signals, and a sound
// object rendered from one direction to compare them with.
#pragma once

#include "ApiTestSupport.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace spatial::test
{
/** Two ear signals. */
struct EarSignals
{
    std::vector<double> left, right;

    /** Appends an interleaved stereo block. */
    void Append (const std::vector<float>& interleaved)
    {
        for (std::size_t i = 0; i + 1 < interleaved.size(); i += 2)
        {
            left.push_back (interleaved[i]);
            right.push_back (interleaved[i + 1]);
        }
    }
};

/** The noise every cue test plays: `frames` samples of one seeded sequence. */
inline std::vector<float> CueNoise (std::size_t frames)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-0.25f, 0.25f);
    std::vector<float> samples (frames);
    for (auto& s : samples)
        s = noise (random);
    return samples;
}

/** The first four blocks hold the gain ramps: cues are read from what follows. */
inline constexpr std::size_t kRampBlocks = 4;

/** Plays `blocks` blocks of CueNoise from a binaural order-3 sound object one metre away at `azimuthDegrees`
    (positive to the left) and `elevationDegrees` (positive up) and returns what the renderer put out, the
    first kRampBlocks blocks left out. */
inline EarSignals RenderFromDirection (SpatialAudioApi& api, double azimuthDegrees, std::size_t frames,
                                       std::size_t blocks = 40, double elevationDegrees = 0.0)
{
    const auto id = api.AddSoundObjectSource (3);
    const auto azimuth = azimuthDegrees * std::numbers::pi / 180.0;
    const auto elevation = elevationDegrees * std::numbers::pi / 180.0;
    api.SetSourcePosition (id, static_cast<float> (-std::cos (elevation) * std::sin (azimuth)),
                           static_cast<float> (std::sin (elevation)),
                           static_cast<float> (-std::cos (elevation) * std::cos (azimuth)));

    const auto noise = CueNoise (blocks * frames);
    std::vector<float> output (2 * frames);
    EarSignals ears;
    for (std::size_t b = 0; b < blocks; ++b)
    {
        api.SetSourceInterleavedInput (id, noise.data() + b * frames, 1, frames);
        if (! api.RenderInterleavedOutput (2, frames, output.data()))
            std::fill (output.begin(), output.end(), 0.0f);
        if (b >= kRampBlocks)
            ears.Append (output);
    }
    api.RemoveSource (id);
    return ears;
}

inline double Energy (const std::vector<double>& x)
{
    double sum = 0.0;
    for (const auto v : x)
        sum += v * v;
    return sum;
}

/** Left over right level, in dB. */
inline double LevelDifferenceDb (const EarSignals& ears)
{
    return 10.0 * std::log10 (Energy (ears.left) / Energy (ears.right));
}

/** The signal through a 33-tap Hann window: a low-pass near 1.4 kHz at 48 kHz, where time cues live. */
inline std::vector<double> LowPassed (const std::vector<double>& x)
{
    constexpr int taps = 33;
    std::vector<double> y (x.size() + taps, 0.0);
    for (std::size_t j = 0; j < x.size(); ++j)
        for (int k = 0; k < taps; ++k)
            y[j + static_cast<std::size_t> (k)] += x[j] * (0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * (k + 1) / (taps + 1)));
    return y;
}

/** Samples by which the right ear follows the left (negative: the right ear leads), from the peak of the
    cross-correlation of the low bands within +-64 samples. */
inline int TimeDifference (const EarSignals& ears)
{
    const auto left = LowPassed (ears.left);
    const auto right = LowPassed (ears.right);
    int best = 0;
    double bestValue = -1e300;
    for (int lag = -64; lag <= 64; ++lag)
    {
        double sum = 0.0;
        for (std::size_t i = 64; i + 64 < left.size(); ++i)
            sum += left[i] * right[static_cast<std::size_t> (static_cast<long> (i) + lag)];
        if (sum > bestValue)
        {
            bestValue = sum;
            best = lag;
        }
    }
    return best;
}

} // namespace spatial::test
