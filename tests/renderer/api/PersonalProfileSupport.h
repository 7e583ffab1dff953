// Helpers of the personal-profile tests: a private shared status block, the test SOFA files, and the interaural
// cues of a sound object rendered from one direction.
#pragma once

#include "ApiTestSupport.h"
#include "UniqueName.h"
#include "platform/SharedMemory.h"
#include "renderer/manager/GraphManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace spatial::test
{
/** The shared status block of a test binary is its own, so no other process changes the personal-HRTF flag. */
class PrivateStatusBlock : public ::testing::Environment
{
public:
    void SetUp() override { ::setenv ("TESSARY_SHARED_STATUS_NAME", name.c_str(), 1); }
    void TearDown() override { tessary::platform::SharedMemoryBlock::remove (name); }

private:
    const std::string name = tessary::test::makeUniqueName ("tessary-test-personal-status");
};

inline std::string TestSofa (const std::string& name)
{
    std::string path = TESSARY_TEST_SOFA_DIR;
    path += '/';
    path += name;
    return path;
}

inline const std::string kKemarSofa = "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa";

/** The filter set each order's decoder renders with, in order 1, 2, 3. */
inline std::vector<const ShBinauralDecoder*> ActiveSets (SpatialAudioApi& api)
{
    std::vector<const ShBinauralDecoder*> sets;
    const auto& nodes = Impl (api).GetGraphManager().GetDecoderNodes();
    for (int order = 1; order <= 3; ++order)
        sets.push_back (nodes.at (order)->GetActiveDecoder());
    return sets;
}

inline std::vector<const ShBinauralDecoder*> PersonalSets (SpatialAudioApi& api)
{
    std::vector<const ShBinauralDecoder*> sets;
    const auto& nodes = Impl (api).GetGraphManager().GetDecoderNodes();
    for (int order = 1; order <= 3; ++order)
        sets.push_back (nodes.at (order)->GetPersonalDecoder());
    return sets;
}

inline std::vector<const ShBinauralDecoder*> BuiltInSets (SpatialAudioApi& api)
{
    std::vector<const ShBinauralDecoder*> sets;
    const auto& nodes = Impl (api).GetGraphManager().GetDecoderNodes();
    for (int order = 1; order <= 3; ++order)
        sets.push_back (nodes.at (order)->GetBuiltInDecoder());
    return sets;
}

/** Two ear signals. */
struct EarSignals
{
    std::vector<double> left, right;
};

/** Plays `blocks` blocks of white noise from a binaural order-3 sound object one metre away at `azimuthDegrees`
    (positive to the left) and returns what the renderer put out, the first four blocks (gain ramps) left out. */
inline EarSignals RenderFromDirection (SpatialAudioApi& api, double azimuthDegrees, std::size_t frames,
                                       std::size_t blocks = 40)
{
    const auto id = api.AddSoundObjectSource (3);
    const auto azimuth = azimuthDegrees * std::numbers::pi / 180.0;
    api.SetSourcePosition (id, static_cast<float> (-std::sin (azimuth)), 0.0f, static_cast<float> (-std::cos (azimuth)));

    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-0.25f, 0.25f);
    std::vector<float> input (frames), output (2 * frames);
    EarSignals ears;
    for (std::size_t b = 0; b < blocks; ++b)
    {
        for (auto& s : input)
            s = noise (random);
        api.SetSourceInterleavedInput (id, input.data(), 1, frames);
        if (! api.RenderInterleavedOutput (2, frames, output.data()))
            std::fill (output.begin(), output.end(), 0.0f);
        if (b < 4)
            continue;
        for (std::size_t i = 0; i < frames; ++i)
        {
            ears.left.push_back (output[2 * i]);
            ears.right.push_back (output[2 * i + 1]);
        }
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

/** |a/|a| - b/|b||: 0 for signals that differ only in level, up to 2. */
inline double ShapeDifference (const std::vector<double>& a, const std::vector<double>& b)
{
    const double na = std::sqrt (Energy (a)), nb = std::sqrt (Energy (b));
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += (a[i] / na - b[i] / nb) * (a[i] / na - b[i] / nb);
    return std::sqrt (sum);
}
} // namespace spatial::test
