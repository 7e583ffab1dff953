#include "ApiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
using spatial::SpatialAudioApi;
using spatial::test::Impl;
using spatial::test::MakeRenderer;
using spatial::test::Sine;

constexpr int kRate = 48000;
constexpr std::size_t kFrames = 256;
constexpr double kOutputGain = 1.2589254117941673; // 10^0.1
constexpr double kEffectiveCeiling = 0.98851402 / 1.006; // 10^(-0.1/20) / 1.006
constexpr int kLatency48k = 7;

/** A renderer with one stereo source that plays the given stereo stream block by block. */
struct StereoPlayer
{
    std::unique_ptr<SpatialAudioApi> api = MakeRenderer (2, kFrames, kRate);
    int id = api->AddStereoSource (2);

    std::vector<float> PlayFloat (const std::vector<float>& left, const std::vector<float>& right)
    {
        std::vector<float> out (2 * left.size());
        for (std::size_t start = 0; start < left.size(); start += kFrames)
        {
            const float* channels[2] = { left.data() + start, right.data() + start };
            api->SetSourcePlanarInput (id, channels, 2, kFrames);
            EXPECT_TRUE (api->RenderInterleavedOutput (2, kFrames, out.data() + 2 * start));
        }
        return out;
    }

    std::vector<std::int16_t> PlayInt16 (const std::vector<float>& left, const std::vector<float>& right)
    {
        std::vector<std::int16_t> out (2 * left.size());
        for (std::size_t start = 0; start < left.size(); start += kFrames)
        {
            const float* channels[2] = { left.data() + start, right.data() + start };
            api->SetSourcePlanarInput (id, channels, 2, kFrames);
            EXPECT_TRUE (api->RenderInterleavedOutput (2, kFrames, out.data() + 2 * start));
        }
        return out;
    }
};

TEST (SpatialAudioApiOutputChain, PersonalHrtfWithoutEqRaisesByTheOutputGainBehindTheLimiterLatency)
{
    StereoPlayer player;
    Impl (*player.api).SetPersonalHrtfEnabled (true);
    const auto tone = Sine (8 * kFrames, 1000.0, 0.25, kRate); // -12 dBFS
    const auto out = player.PlayFloat (tone, tone);

    for (std::size_t i = 2 * kFrames; i < tone.size(); ++i)
    {
        const auto expected = kOutputGain * tone[i - kLatency48k];
        ASSERT_NEAR (out[2 * i], expected, 1e-4) << i;
        ASSERT_NEAR (out[2 * i + 1], expected, 1e-4) << i;
    }
}

/** Amplitude of the best-fitting sine of `frequency` and the largest deviation from it. */
std::pair<double, double> FitSine (const std::vector<double>& x, double frequency)
{
    double s = 0.0, c = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        const auto phase = 2.0 * M_PI * frequency * static_cast<double> (i) / kRate;
        s += x[i] * std::sin (phase);
        c += x[i] * std::cos (phase);
    }
    s *= 2.0 / static_cast<double> (x.size());
    c *= 2.0 / static_cast<double> (x.size());
    double worst = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        const auto phase = 2.0 * M_PI * frequency * static_cast<double> (i) / kRate;
        worst = std::max (worst, std::abs (x[i] - s * std::sin (phase) - c * std::cos (phase)));
    }
    return { std::hypot (s, c), worst };
}

// Headset 80's equaliser lifts 2 kHz by 6 dB: a -3 dBFS tone reaches +3 dBFS inside the chain. In 16 bits
// between the stages it would clip there; the limiter must get it whole and bring it down as a clean sine.
TEST (SpatialAudioApiOutputChain, Int16HostWithABoostingEqIsLimitedNotClipped)
{
    StereoPlayer player;
    auto& impl = Impl (*player.api);
    ASSERT_TRUE (impl.EnableHpeq (80));
    impl.SetPersonalHrtfEnabled (true);

    const auto tone = Sine (64 * kFrames, 2000.0, 0.7079, kRate);
    const auto out = player.PlayInt16 (tone, tone);

    // The limiter has settled after half a second; judge the last 4800 samples (a whole number of periods).
    std::vector<double> left;
    for (std::size_t i = out.size() / 2 - 4800; i < out.size() / 2; ++i)
        left.push_back (out[2 * i] / 32767.0);
    const auto peak = *std::max_element (left.begin(), left.end(), [] (double a, double b) {
        return std::abs (a) < std::abs (b);
    });
    EXPECT_LE (std::abs (peak), kEffectiveCeiling + 1e-3);

    const auto [amplitude, deviation] = FitSine (left, 2000.0);
    EXPECT_GT (amplitude, 0.8); // brought down to the limiter's knee and ceiling, not below
    EXPECT_LT (deviation, 0.01 * amplitude); // a clipped wave would be off by several per cent
}

TEST (SpatialAudioApiOutputChain, EqSwitchesTakeTheirIdsAndFlags)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    auto& impl = Impl (*api);

    EXPECT_TRUE (impl.EnableHpeq (152));
    EXPECT_FALSE (impl.EnableHpeq (153));
    EXPECT_FALSE (impl.EnableHpeq (0));
    EXPECT_TRUE (impl.EnableHpeq (5));
    EXPECT_TRUE (impl.EnableHpeq (5)); // the same id again builds a fresh filter
    EXPECT_FALSE (impl.EnableHpeq (static_cast<std::size_t> (-1)));
    EXPECT_TRUE (impl.EnablePresetEq (3));
    EXPECT_FALSE (impl.EnablePresetEq (4));
    EXPECT_FALSE (impl.EnablePresetEq (0));
    EXPECT_TRUE (impl.EnablePresetEq (1));
}

/** Max |a - b| over two interleaved float streams. */
float MaxDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    float worst = 0.0f;
    for (std::size_t i = 0; i < a.size(); ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));
    return worst;
}

TEST (SpatialAudioApiOutputChain, EqRunsOnlyWhileSwitchedOnWithThePersonalHrtf)
{
    const auto tone = Sine (8 * kFrames, 2000.0, 0.25, kRate);

    StereoPlayer plain;
    Impl (*plain.api).SetPersonalHrtfEnabled (true);
    const auto reference = plain.PlayFloat (tone, tone);

    StereoPlayer eqOff; // installed, then switched off with id 0
    Impl (*eqOff.api).EnableHpeq (80);
    Impl (*eqOff.api).EnableHpeq (0);
    Impl (*eqOff.api).SetPersonalHrtfEnabled (true);
    EXPECT_EQ (MaxDifference (eqOff.PlayFloat (tone, tone), reference), 0.0f);

    StereoPlayer eqOn;
    Impl (*eqOn.api).EnableHpeq (80);
    Impl (*eqOn.api).SetPersonalHrtfEnabled (true);
    EXPECT_GT (MaxDifference (eqOn.PlayFloat (tone, tone), reference), 0.1f);

    StereoPlayer personalOff; // EQ on, personal HRTF off: the mix as it is
    Impl (*personalOff.api).EnableHpeq (80);
    const auto untouched = personalOff.PlayFloat (tone, tone);
    EXPECT_EQ (untouched, spatial::test::Interleave (tone, tone));
}

// A block that was not delivered leaves the EQ and limiter with a tail of the audio before it; the next block
// must start from a clean chain, exactly as a fresh renderer's first block does.
TEST (SpatialAudioApiOutputChain, AnUndeliveredBlockResetsTheChain)
{
    const auto loud = Sine (kFrames, 500.0, 1.0, kRate);
    const auto quiet = Sine (kFrames, 700.0, 0.1, kRate);

    StereoPlayer interrupted;
    auto& impl = Impl (*interrupted.api);
    impl.EnableHpeq (80);
    impl.SetPersonalHrtfEnabled (true);
    interrupted.PlayFloat (loud, loud);
    std::vector<float> skipped (2 * kFrames);
    EXPECT_FALSE (interrupted.api->RenderInterleavedOutput (2, kFrames, skipped.data())); // no input: no mix
    const auto afterGap = interrupted.PlayFloat (quiet, quiet);

    StereoPlayer fresh;
    Impl (*fresh.api).EnableHpeq (80);
    Impl (*fresh.api).SetPersonalHrtfEnabled (true);
    EXPECT_EQ (afterGap, fresh.PlayFloat (quiet, quiet));
}

TEST (SpatialAudioApiOutputChain, FloatInterleavedAndPlanarHostsAgree)
{
    const auto tone = Sine (4 * kFrames, 3000.0, 0.9, kRate);
    StereoPlayer interleaved;
    Impl (*interleaved.api).EnablePresetEq (2);
    Impl (*interleaved.api).SetPersonalHrtfEnabled (true);
    const auto a = interleaved.PlayFloat (tone, tone);

    StereoPlayer planar;
    Impl (*planar.api).EnablePresetEq (2);
    Impl (*planar.api).SetPersonalHrtfEnabled (true);
    std::vector<float> b (a.size());
    for (std::size_t start = 0; start < tone.size(); start += kFrames)
    {
        const float* in[2] = { tone.data() + start, tone.data() + start };
        planar.api->SetSourcePlanarInput (planar.id, in, 2, kFrames);
        std::vector<float> l (kFrames), r (kFrames);
        float* out[2] = { l.data(), r.data() };
        ASSERT_TRUE (planar.api->RenderPlanarOutput (2, kFrames, out));
        for (std::size_t i = 0; i < kFrames; ++i)
        {
            b[2 * (start + i)] = l[i];
            b[2 * (start + i) + 1] = r[i];
        }
    }
    EXPECT_EQ (a, b);
}
} // namespace
