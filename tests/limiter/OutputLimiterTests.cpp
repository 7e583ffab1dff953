/*
 * Feeds synthetic sines, clipped noise, silence and a lone spike to OutputLimiter and judges it by
 * the samples that come back. The typical test builds a Stereo input, makes one or more limiters
 * with MakeLimiter and streams the input through RunInCalls. It then compares the output with that
 * of another limiter, with the delayed input or with a computed level. A limiter carries its state
 * from call to call, so limiters that are compared must start alike and receive the same frames in
 * the same order. SettingsCases supplies the configurations for checks that must hold on several
 * processing paths.
 */
#include "limiter/OutputLimiter.h"

#include "AllocationCounter.h"
#include "LimiterSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace spatial
{
namespace
{
using test::ClippedNoise;
using test::LimiterPtr;
using test::MakeLimiter;
using test::Sine;

// Both channels must have the same length, because the helpers take the frame count from `left`
// and apply it to `right` as well.
struct Stereo
{
    std::vector<float> left, right;
};

// Runs the signal through the limiter in calls of the given lengths (repeated), returns the output.
Stereo RunInCalls (OutputLimiter* limiter, const Stereo& input, const std::vector<std::size_t>& callLengths)
{
    Stereo output { std::vector<float> (input.left.size()), std::vector<float> (input.left.size()) };
    std::size_t offset = 0;
    // Cycles through callLengths until the input is used up and cuts the last call to what
    // remains: 5000 frames in calls of 256 make 19 full calls and one of 136. The list must not be
    // empty, since its size is a divisor, and it needs a non-zero length, or the offset would
    // never advance.
    for (std::size_t call = 0; offset < input.left.size(); ++call)
    {
        const std::size_t n = std::min (callLengths[call % callLengths.size()], input.left.size() - offset);
        OutputLimiter::Process (limiter, input.left.data() + offset, input.right.data() + offset,
                                output.left.data() + offset, output.right.data() + offset, static_cast<std::int32_t> (n));
        offset += n;
    }
    return output;
}

// The lengths are a fixed cycle of 1811 frames rather than drawn at run time, so a failure repeats
// with the same cuts.
Stereo RunInRandomCalls (OutputLimiter* limiter, const Stereo& input)
{
    return RunInCalls (limiter, input, { 480, 17, 1, 256, 1024, 33 });
}

// The noise seed is fixed, so two calls with the same arguments give the same signal and separate
// limiters can be compared on it.
Stereo LoudMaterial (std::size_t frames, double rate)
{
    // Loud enough to keep every core reducing, with level in all three bands and different channels.
    Stereo s { Sine (frames, 90.0, rate, 1.6), ClippedNoise (frames, 2.5, 1.8, 7) };
    const std::vector<float> high = Sine (frames, 9000.0, rate, 0.8);
    const std::vector<float> mid = Sine (frames, 1200.0, rate, 0.9, 1.0);
    for (std::size_t n = 0; n < frames; ++n)
    {
        // The extra 3.0 lands on frames 100, 5100, 10100 and so on, in the left channel only. An
        // input of 100 frames or fewer has no such spike.
        s.left[n] += high[n] + (n % 5000 == 100 ? 3.0f : 0.0f);
        s.right[n] += mid[n];
    }
    return s;
}

struct SettingsCase
{
    std::string name;
    LimiterSettings settings;
};

// `s` keeps its values from one case to the next until `s = {}` restores the defaults. The
// "smoothed" case, for example, changes only two fields of the "wideband with release" case before
// it. A case inserted in between inherits whatever was set last.
std::vector<SettingsCase> SettingsCases()
{
    std::vector<SettingsCase> cases { { "fixed", {} } };
    LimiterSettings s;
    s.oversampling = 2;
    cases.push_back ({ "2x", s });
    s.oversampling = 4;
    cases.push_back ({ "4x", s });
    s = {};
    s.detectorMode = 1;
    cases.push_back ({ "wideband with release", s });
    s.detectorMode = 0;
    s.altGainPath = false;
    cases.push_back ({ "wideband without release, smoothed", s });
    s = {};
    s.detectorMode = 0;
    cases.push_back ({ "three-band mode 0 path via alt gain", s });
    s = {};
    s.altGainPath = false;
    s.midSide = true;
    s.sideCeilingOffsetDb = -3.0;
    s.dryMix = 0.25;
    cases.push_back ({ "mid/side, delayed gain, dry mix", s });
    return cases;
}

// Compares bytes rather than values, so 0.0f and -0.0f count as different, which == would not
// notice. The size check comes first and keeps memcmp from reading past the shorter vector.
bool BitIdentical (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

// Block boundaries must leave no trace in the output. Each configuration gets three fresh limiters
// that hear the same 12000 frames: in one call, in chunks of 1 to 700 frames, and frame by frame.
// One limiter run three times would start its later passes with the state left by the earlier
// ones.
TEST (OutputLimiterSignalPath, CuttingTheInputDifferentlyGivesBitIdenticalOutput)
{
    const double rate = 48000.0;
    const Stereo input = LoudMaterial (12000, rate);
    std::mt19937 random (99);
    std::uniform_int_distribution<std::size_t> length (1, 700);
    std::vector<std::size_t> randomChunks;
    for (int i = 0; i < 200; ++i)
        randomChunks.push_back (length (random));
    for (const SettingsCase& c : SettingsCases())
    {
        LimiterPtr whole = MakeLimiter (rate, c.settings), chunked = MakeLimiter (rate, c.settings),
                   single = MakeLimiter (rate, c.settings);
        const Stereo a = RunInCalls (whole.get(), input, { input.left.size() });
        const Stereo b = RunInCalls (chunked.get(), input, randomChunks);
        const Stereo d = RunInCalls (single.get(), input, { 1 });
        EXPECT_TRUE (BitIdentical (a.left, b.left) && BitIdentical (a.right, b.right)) << c.name << ": random chunks";
        EXPECT_TRUE (BitIdentical (a.left, d.left) && BitIdentical (a.right, d.right)) << c.name << ": one frame";
    }
}

// One call of 33 frames must match 33 calls of one frame, so the single frame left over after 32
// has to continue from the state the first 32 left behind.
TEST (OutputLimiterSignalPath, ThirtyThreeFramesAreAChunkOf32AndOneOf1)
{
    const Stereo input = LoudMaterial (33, 44100.0);
    LimiterPtr once = MakeLimiter (44100.0), frames = MakeLimiter (44100.0);
    const Stereo a = RunInCalls (once.get(), input, { 33 });
    const Stereo b = RunInCalls (frames.get(), input, { 1 });
    EXPECT_TRUE (BitIdentical (a.left, b.left) && BitIdentical (a.right, b.right));
}

TEST (OutputLimiterSignalPath, ACountBelowOneWritesNothing)
{
    LimiterPtr limiter = MakeLimiter (48000.0);
    // 7.0 is a marker that differs from the 0.5 input, so a single written sample shows up. Both
    // channels share `out`, which lets one loop check them together.
    std::vector<float> in (64, 0.5f), out (64, 7.0f);
    OutputLimiter::Process (limiter.get(), in.data(), in.data(), out.data(), out.data(), 0);
    OutputLimiter::Process (limiter.get(), in.data(), in.data(), out.data(), out.data(), -5);
    for (float s : out)
        ASSERT_EQ (s, 7.0f);
}

TEST (OutputLimiterSignalPath, SilenceGivesSilence)
{
    for (const SettingsCase& c : SettingsCases())
    {
        LimiterPtr limiter = MakeLimiter (44100.0, c.settings);
        const Stereo silence { std::vector<float> (5000, 0.0f), std::vector<float> (5000, 0.0f) };
        const Stereo out = RunInCalls (limiter.get(), silence, { 256 });
        // The comparison is exact, with no tolerance: any residue that a filter or gain stage adds
        // to silence fails, though a negative zero passes.
        for (std::size_t n = 0; n < out.left.size(); ++n)
            ASSERT_TRUE (out.left[n] == 0.0f && out.right[n] == 0.0f) << c.name << ", frame " << n;
    }
}

// With the mix fully dry, the limiter must act as a plain delay of the length it reports, with
// zeros until the first input frame emerges. Material that would otherwise be limited heavily is
// used, so any gain leaking into the dry path shows.
TEST (OutputLimiterSignalPath, FullDryMixIsTheInputDelayedByTheLatency)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        LimiterSettings settings;
        settings.dryMix = 1.0;
        LimiterPtr limiter = MakeLimiter (rate, settings);
        const std::size_t latency = static_cast<std::size_t> (OutputLimiter::GetLatencySamples (limiter.get()));
        const Stereo input = LoudMaterial (3000, rate);
        const Stereo out = RunInCalls (limiter.get(), input, { 480 });
        for (std::size_t n = 0; n < out.left.size(); ++n)
        {
            // Testing n against the latency first keeps the unsigned subtraction from wrapping
            // around.
            const float expectedLeft = n >= latency ? input.left[n - latency] : 0.0f;
            const float expectedRight = n >= latency ? input.right[n - latency] : 0.0f;
            // From magnitude 1 upwards neighbouring floats are about 1.2e-7 or more apart, so for
            // the loud samples this tolerance demands the exact value.
            ASSERT_NEAR (out.left[n], expectedLeft, 1e-7) << rate << ", frame " << n;
            ASSERT_NEAR (out.right[n], expectedRight, 1e-7) << rate << ", frame " << n;
        }
    }
}

TEST (OutputLimiterSignalPath, HalfDryMixAveragesLimitedAndDelayedDry)
{
    LimiterSettings half;
    half.dryMix = 0.5;
    LimiterPtr mixed = MakeLimiter (44100.0, half), limited = MakeLimiter (44100.0);
    const Stereo input = LoudMaterial (4000, 44100.0);
    const Stereo a = RunInCalls (mixed.get(), input, { 256 });
    const Stereo wet = RunInCalls (limited.get(), input, { 256 });
    // 6 is the delay at 44.1 kHz without oversampling. Starting there keeps n - 6 from wrapping.
    // The expected value relies on the default settings of `limited` having no dry share of their
    // own.
    for (std::size_t n = 6; n < a.left.size(); ++n)
        ASSERT_NEAR (a.left[n], 0.5 * (wet.left[n] + input.left[n - 6]), 1e-6) << n;
}

// Equal channels have no side component, so decoding must return two equal outputs, compared
// without tolerance. The noise reaches up to 2.0, so a peak below 1.0 shows that the mid really
// was reduced and not just passed through.
TEST (OutputLimiterSignalPath, MidSideKeepsAMonoSignalMono)
{
    LimiterSettings settings;
    settings.midSide = true;
    LimiterPtr limiter = MakeLimiter (48000.0, settings);
    const std::vector<float> mono = ClippedNoise (6000, 3.0, 2.0, 3);
    const Stereo out = RunInCalls (limiter.get(), { mono, mono }, { 512 });
    double peak = 0.0;
    for (std::size_t n = 0; n < out.left.size(); ++n)
    {
        ASSERT_EQ (out.left[n], out.right[n]) << n;
        peak = std::max (peak, static_cast<double> (std::fabs (out.left[n])));
    }
    EXPECT_LT (peak, 1.0) << "the mid was limited";
}

TEST (OutputLimiterSignalPath, BelowTheKneeEveryOversamplingPassesTheSignalDelayed)
{
    // The half-band chains delay by 171 (2x) and 183.5 (4x) base samples besides f / oversampling core samples.
    struct Case
    {
        std::int32_t oversampling;
        double rate, delay;
    };
    // The delays can end in half a sample: at 2x and 48 kHz, 171 + 13 / 2 = 177.5. Shifting the
    // input array cannot express that, so the expected output is computed from the sine formula at
    // n - delay.
    const Case cases[] = { { 1, 44100.0, 6.0 },  { 1, 48000.0, 7.0 },           { 2, 44100.0, 171.0 + 12.0 / 2 },
                           { 2, 48000.0, 171.0 + 13.0 / 2 }, { 4, 44100.0, 183.5 + 24.0 / 4 }, { 4, 48000.0, 183.5 + 26.0 / 4 } };
    for (const Case& c : cases)
    {
        LimiterSettings settings;
        settings.oversampling = c.oversampling;
        LimiterPtr limiter = MakeLimiter (c.rate, settings);
        const double frequency = 200.0, amplitude = 0.3;
        // The right channel runs 2.0 radians ahead, so swapped channels would fail.
        const Stereo input { Sine (8000, frequency, c.rate, amplitude), Sine (8000, frequency, c.rate, amplitude, 2.0) };
        const Stereo out = RunInCalls (limiter.get(), input, { 441 });
        // The first 1000 frames are left out because the filters are still filling and the sine's
        // abrupt start has not yet passed through.
        for (std::size_t n = 1000; n < out.left.size(); ++n)
        {
            const double t = static_cast<double> (n) - c.delay;
            ASSERT_NEAR (out.left[n], amplitude * std::sin (2.0 * std::numbers::pi * frequency * t / c.rate), 2e-5)
                << "x" << c.oversampling << " at " << c.rate << ", frame " << n;
            ASSERT_NEAR (out.right[n], amplitude * std::sin (2.0 * std::numbers::pi * frequency * t / c.rate + 2.0), 2e-5);
        }
    }
}

TEST (OutputLimiterSignalPath, GainFallsBeforeASpikeAndRecoversAfterTheHoldWindow)
{
    const double rate = 44100.0;
    LimiterPtr limiter = MakeLimiter (rate);
    // `f` is the delay from input to output and `g` the length of the window that holds the gain
    // down, both in frames at 44.1 kHz. The spike enters at frame 2000 and leaves at 2006, and the
    // hold is checked up to frame 2027.
    const std::size_t f = 6, g = 28, spike = 2000, frames = 20000;
    // Quiet DC material (below the knee) with one spike well above the ceiling; the gain is output / delayed input.
    std::vector<float> signal (frames, 0.1f);
    signal[spike] = 3.0f;
    const Stereo out = RunInCalls (limiter.get(), { signal, signal }, { 256 });
    // Valid only from n = f on. Dividing by the delayed input gives the gain for the spike and the
    // quiet material alike.
    auto gainAt = [&] (std::size_t n) { return out.left[n] / signal[n - f]; };
    for (std::size_t n = 100; n < spike; ++n)
        ASSERT_NEAR (gainAt (n), 1.0, 1e-6) << "untouched before the spike arrives, " << n;
    for (std::size_t n = spike; n < spike + f; ++n)
        EXPECT_LT (gainAt (n), 0.999) << "falling ahead of the spike, " << n;
    // The bound is about 0.983, so the 3.0 spike needs a gain of about 0.33. That is why the hold
    // check below can ask for less than 0.5.
    EXPECT_LE (std::fabs (out.left[spike + f]), std::pow (10.0, -0.1 / 20.0) / 1.006 + 1e-4) << "the spike itself";
    for (std::size_t n = spike + f; n < spike + g; ++n)
        EXPECT_LT (gainAt (n), 0.5) << "held while the spike is in the window, " << n;
    // The DC material sits in the low band, which releases slowest.
    EXPECT_GT (gainAt (spike + g + 200), gainAt (spike + g - 1)) << "released after the window";
    EXPECT_LT (gainAt (spike + g + 200), 1.0 - 1e-3) << "gradually";
    EXPECT_LT (gainAt (spike + g + 200), gainAt (spike + g + 2000));
    EXPECT_NEAR (gainAt (frames - 1), 1.0, 1e-3) << "recovered";
}

// `switched` changes mode in mid-stream and is measured against two references that stay in one
// mode throughout. All three must hear the same frames, including the silence, or their states
// would differ for reasons other than the switch.
TEST (OutputLimiterSignalPath, SwitchingThreeBandToWidebandCrossFadesOverPointThreeSeconds)
{
    const double rate = 44100.0;
    LimiterPtr switched = MakeLimiter (rate), threeBand = MakeLimiter (rate);
    LimiterSettings wideSettings;
    wideSettings.detectorMode = 1;
    LimiterPtr wideband = MakeLimiter (rate, wideSettings);

    // Silence first, so that the cores that idle and those that run stay alike until the switch.
    const std::size_t before = 4410, after = 30000;
    const Stereo quiet { std::vector<float> (before, 0.0f), std::vector<float> (before, 0.0f) };
    RunInCalls (switched.get(), quiet, { 441 });
    RunInCalls (threeBand.get(), quiet, { 441 });
    RunInCalls (wideband.get(), quiet, { 441 });
    // Parameter 0 set to 1.0 selects the same mode as detectorMode = 1 in `wideSettings`. The fade
    // position counts down from `length` to 0, so equality with `length` means that nothing has
    // been blended yet.
    OutputLimiter::SetParameter (switched.get(), 0, 1.0);
    EXPECT_EQ (switched->crossfade.position, switched->crossfade.length) << "the fade starts from three-band";

    const Stereo loud = LoudMaterial (after, rate);
    const Stereo a = RunInCalls (switched.get(), loud, { 441 });
    const Stereo three = RunInCalls (threeBand.get(), loud, { 441 });
    const Stereo wide = RunInCalls (wideband.get(), loud, { 441 });
    EXPECT_EQ (a.left[0], three.left[0]) << "first sample: three-band";
    EXPECT_EQ (switched->crossfade.position, 0u);
    // 0.3 s at 44.1 kHz is 13230 frames. The search for a difference stays 100 frames clear of
    // both ends of the fade, and one clearly differing frame is enough.
    const std::size_t fadeEnd = 13230;
    double differenceDuringFade = 0.0;
    for (std::size_t n = 100; n < fadeEnd - 100; ++n)
        differenceDuringFade = std::max (differenceDuringFade, static_cast<double> (std::fabs (a.left[n] - wide.left[n])));
    EXPECT_GT (differenceDuringFade, 1e-3) << "still blending";
    for (std::size_t n = fadeEnd; n < after; ++n)
        ASSERT_NEAR (a.left[n], wide.left[n], 1e-6) << "pure wideband after the fade, " << n;
}

TEST (OutputLimiterSignalPath, EveryModeAndOversamplingFactorLimits)
{
    // Loud material (peaks near +10 dB) comes out near the ceiling whichever path computes the gain. The gain
    // holds the ceiling at the core rate; decimating the gained signal may lift a peak slightly past it.
    const double ceiling = std::pow (10.0, -0.1 / 20.0);
    const Stereo input = LoudMaterial (24000, 48000.0);
    for (std::int32_t mode : { 0, 1, 2 })
        for (std::int32_t oversampling : { 1, 2, 4 })
        {
            LimiterSettings settings;
            settings.detectorMode = mode;
            settings.oversampling = oversampling;
            LimiterPtr limiter = MakeLimiter (48000.0, settings);
            const Stereo out = RunInRandomCalls (limiter.get(), input);
            double peak = 0.0;
            for (std::size_t n = 0; n < out.left.size(); ++n)
                peak = std::max ({ peak, static_cast<double> (std::fabs (out.left[n])), static_cast<double> (std::fabs (out.right[n])) });
            // The ceiling of -0.1 dB is about 0.989, so the peak must fall between about 0.890 and
            // 0.998. The lower bound catches a path that reduces too much or outputs nothing.
            EXPECT_LT (peak, 1.01 * ceiling) << "mode " << mode << ", x" << oversampling;
            EXPECT_GT (peak, 0.9 * ceiling) << "mode " << mode << ", x" << oversampling;
        }
}

TEST (OutputLimiterSignalPath, ProcessAllocatesNothing)
{
    for (const SettingsCase& c : SettingsCases())
    {
        LimiterPtr limiter = MakeLimiter (48000.0, c.settings);
        const Stereo input = LoudMaterial (4096, 48000.0);
        // Copying the input sizes the output buffers before counting starts. Only Process and
        // Reset run inside the counted lambda, since creating and preparing the limiter may
        // allocate.
        Stereo output = input;
        EXPECT_EQ (tessary::test::CountHeapOperations ([&] {
                       OutputLimiter::Process (limiter.get(), input.left.data(), input.right.data(),
                                               output.left.data(), output.right.data(), 4096);
                       OutputLimiter::Reset (limiter.get());
                   }),
                   0u)
            << c.name;
    }
}
} // namespace
} // namespace spatial
