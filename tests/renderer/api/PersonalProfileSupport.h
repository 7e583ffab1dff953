// Helpers of the personal-profile tests: a private shared status block, the test SOFA files, the filter sets
// in use and the equalisers that play (the interaural cues are EarCues.h).
#pragma once

#include "ApiTestSupport.h"
#include "EarCues.h"
#include "RandomSignal.h"
#include "TessaryHpeq/HeadsetList.h"
#include "TessaryPresetEq/PresetEqIrTable.h"
#include "UniqueName.h"
#include "platform/system/SharedMemory.h"
#include "renderer/manager/GraphManager.h"

#include <gtest/gtest.h>

#include <algorithm>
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

/** y[n] = sum over j of h[j] x[n - j] in double, the input being 0 before its start. */
inline std::vector<double> Convolve (const std::vector<double>& x, const std::vector<float>& h)
{
    std::vector<double> y (x.size(), 0.0);
    for (std::size_t n = 0; n < x.size(); ++n)
        for (std::size_t j = 0; j < h.size() && j <= n; ++j)
            y[n] += static_cast<double> (h[j]) * x[n - j];
    return y;
}

/** Switches the personal HRTF on (its sets must exist) and plays a quiet noise through a new stereo source of a
    48 kHz renderer: the largest difference between what the host gets and the noise through the two EQs' table
    responses (id 0: none), raised by the output gain 10^0.1 and delayed by the limiter's 7 samples. Below 1e-4
    when exactly those EQs play. */
inline double EqChainError (SpatialAudioApi& api, std::size_t hpeqId, std::size_t presetEqId)
{
    constexpr double kOutputGain = 1.2589254117941673;
    constexpr std::size_t kLimiterLatency = 7;
    const auto frames = Impl (api).GetEqBlockSize();

    EXPECT_TRUE (api.EnablePersonalHrtf (true, 0));
    const int source = api.AddStereoSource (2);
    auto noise = RandomSignal (8 * frames, 11);
    for (auto& s : noise)
        s *= 0.05f;

    std::vector<float> out (2 * noise.size());
    for (std::size_t start = 0; start < noise.size(); start += frames)
    {
        const float* channels[2] = { noise.data() + start, noise.data() + start };
        api.SetSourcePlanarInput (source, channels, 2, frames);
        EXPECT_TRUE (api.RenderInterleavedOutput (2, frames, out.data() + 2 * start));
    }
    api.RemoveSource (source);

    std::vector<double> reference (noise.begin(), noise.end());
    if (hpeqId != 0)
        reference = Convolve (reference, GetHpeqIr (static_cast<int> (hpeqId)));
    if (presetEqId != 0)
        reference = Convolve (reference, GetPresetEqIr (static_cast<int> (presetEqId)));

    double worst = 0.0;
    for (std::size_t n = kLimiterLatency; n < noise.size(); ++n)
        for (std::size_t channel = 0; channel < 2; ++channel)
            worst = std::max (worst, std::abs (out[2 * n + channel] - kOutputGain * reference[n - kLimiterLatency]));
    return worst;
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
