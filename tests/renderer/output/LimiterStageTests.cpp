/*
 * Drives the output limiter stage with tones, noise, impulses and broken samples, and checks
 * level, delay, recovery and layout handling. InitLimiter comes first, then optionally
 * ApplySettings, then Process block by block in place; before InitLimiter, Process writes silence
 * and both Process and ApplySettings return false. The stage applies the output gain, delays the
 * signal by the limiter's latency and holds peaks under the effective ceiling. Its state runs on
 * from block to block, so tests that compare two runs give each its own stage and feed both the
 * same history.
 */
#include "renderer/output/LimiterStage.h"

#include "renderer/settings/RendererConstants.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace spatial
{
namespace
{
// 10^(-0.1/20) / 1.006: the ceiling less the limiter's own margin.
const double kEffectiveCeiling = std::pow (10.0, -0.1 / 20.0) / 1.006;

// Computed in double and rounded to float once at the end, so the error does not grow with `n`.
// `phase` is in radians; a different phase per channel lets swapped channels show up.
std::vector<float> Sine (std::size_t frames, double frequency, double rate, double amplitude, double phase = 0.0)
{
    std::vector<float> signal (frames);
    for (std::size_t n = 0; n < frames; ++n)
        signal[n] = static_cast<float> (amplitude * std::sin (2.0 * std::numbers::pi * frequency * n / rate + phase));
    return signal;
}

// Both channels must be equally long, as `right` is read up to the length of `left`.
std::vector<float> Interleave (const std::vector<float>& left, const std::vector<float>& right)
{
    std::vector<float> samples (2 * left.size());
    for (std::size_t n = 0; n < left.size(); ++n)
    {
        samples[2 * n] = left[n];
        samples[2 * n + 1] = right[n];
    }
    return samples;
}

// Interleaved stereo through the stage in blocks of B, in place, as the output path calls it.
void RunInterleaved (LimiterStage& stage, std::vector<float>& samples, std::size_t blockSize)
{
    // `start` counts frames, hence the factor 2 in the sample offset. The last block may be
    // shorter: 22050 frames in blocks of 480 give 45 full blocks and one of 450.
    for (std::size_t start = 0; start < samples.size() / 2; start += blockSize)
        stage.Process (samples.data() + 2 * start, samples.data() + 2 * start,
                       std::min (blockSize, samples.size() / 2 - start));
}

TEST (OutputGain, IsPlusTwoDecibelsInSinglePrecision)
{
    // 10^(2 / 20) = 1.2589254, compared exactly, because the delay test below multiplies by this
    // constant to predict the output.
    EXPECT_EQ (kOutputGain, 1.2589254f);
}

TEST (LimiterStage, BelowTheKneeTheOutputIsTheGainedInputDelayedByTheLatency)
{
    struct Case
    {
        int rate;
        std::size_t latency;
    };
    // The delay in frames depends on the sample rate, so each rate comes with its own expected
    // value.
    for (const Case& c : { Case { 44100, 6 }, Case { 48000, 7 } })
    {
        LimiterStage stage (c.rate, 256);
        ASSERT_TRUE (stage.InitLimiter());
        EXPECT_EQ (OutputLimiter::GetLatencySamples (stage.GetLimiter()), static_cast<std::int32_t> (c.latency));
        // -12 dB is an amplitude of 0.251. With the gain of 2 dB it peaks at 0.316, low enough for
        // the limiter to leave the signal alone, so gain and delay are the only changes to expect.
        const double amplitude = std::pow (10.0, -12.0 / 20.0);
        const std::vector<float> left = Sine (4096, 1000.0, c.rate, amplitude), right = Sine (4096, 1000.0, c.rate, amplitude, 1.0);
        std::vector<float> samples = Interleave (left, right);
        RunInterleaved (stage, samples, 256);
        for (std::size_t n = 0; n < left.size(); ++n)
        {
            // Until the delay has passed the output is 0. At 48000 Hz, frames 0 to 6 are silent
            // and frame 7 carries input frame 0.
            const float expectedLeft = n >= c.latency ? left[n - c.latency] * kOutputGain : 0.0f;
            const float expectedRight = n >= c.latency ? right[n - c.latency] * kOutputGain : 0.0f;
            ASSERT_NEAR (samples[2 * n], expectedLeft, 1e-6) << c.rate << " Hz, frame " << n;
            ASSERT_NEAR (samples[2 * n + 1], expectedRight, 1e-6) << c.rate << " Hz, frame " << n;
        }
    }
}

struct StressSignal
{
    std::string name;
    std::vector<float> left, right;
};

// Builds 22 signals: 8 frequencies at 2 levels, one noise and 5 impulse trains. Many go far beyond
// full scale, up to 4.0, to provoke overshoot.
std::vector<StressSignal> StressSignals (double rate, std::size_t frames)
{
    std::vector<StressSignal> signals;
    for (double frequency : { 30.0, 100.0, 440.0, 1000.0, 3000.0, 7000.0, 12000.0, 18000.0 })
        for (double gainDb : { 0.0, 12.0 })
        {
            const double amplitude = std::pow (10.0, gainDb / 20.0);
            // The right channel runs 1 % higher, so the peaks of the two channels drift against
            // each other and meet in many different alignments.
            signals.push_back ({ std::to_string (static_cast<int> (frequency)) + " Hz at +" + std::to_string (static_cast<int> (gainDb)) + " dB",
                                 Sine (frames, frequency, rate, amplitude), Sine (frames, frequency * 1.01, rate, amplitude, 0.5) });
        }
    // A fixed seed, so a failure comes back with the same noise on the next run.
    std::mt19937 random (17);
    std::uniform_real_distribution<double> value (-4.0, 4.0);
    StressSignal noise { "clipped noise", std::vector<float> (frames), std::vector<float> (frames) };
    for (std::size_t n = 0; n < frames; ++n)
    {
        // Drawn from -4 to 4 and clipped at 2, half of the left samples sit on the rails; clipped
        // at 1, three quarters of the right ones do. That gives long flat peaks with abrupt jumps
        // between them.
        noise.left[n] = static_cast<float> (std::clamp (value (random), -2.0, 2.0));
        noise.right[n] = static_cast<float> (std::clamp (value (random), -1.0, 1.0));
    }
    signals.push_back (noise);
    // From a change on each sample, with period 1, to single peaks with 999 quiet frames between
    // them, in which the limiter can let go again.
    for (std::size_t period : { 1u, 2u, 7u, 50u, 1000u })
    {
        StressSignal train { "impulses every " + std::to_string (period), std::vector<float> (frames, 0.0f),
                             std::vector<float> (frames, 0.0f) };
        for (std::size_t n = 0; n < frames; n += period)
        {
            // The sign flips from one impulse to the next: with period 7, frame 0 is +4, frame 7
            // is -4 and frame 14 is +4 again.
            train.left[n] = (n / period) % 2 == 0 ? 4.0f : -4.0f;
            train.right[n] = 1.0f;
        }
        signals.push_back (train);
    }
    return signals;
}

TEST (LimiterStage, NoOutputSampleExceedsTheEffectiveCeiling)
{
    for (int rate : { 44100, 48000 })
    {
        // Half a second: 22050 or 24000 frames.
        const std::size_t frames = static_cast<std::size_t> (rate) / 2;
        for (const StressSignal& signal : StressSignals (rate, frames))
            for (std::size_t blockSize : { 32u, 480u, 4096u })
            {
                // A new limiter for each run, so no signal profits from gain reduction left over
                // from the one before, and the attack from rest is tested too.
                LimiterStage stage (rate, blockSize);
                ASSERT_TRUE (stage.InitLimiter());
                std::vector<float> samples = Interleave (signal.left, signal.right);
                RunInterleaved (stage, samples, blockSize);
                // Taken over the whole run, including the onset, where a limiter that reacted late
                // would overshoot.
                double peak = 0.0;
                for (float s : samples)
                    peak = std::max (peak, static_cast<double> (std::fabs (s)));
                // The 1e-4 only allows for rounding; it is about 3 steps in 16-bit.
                EXPECT_LE (peak, kEffectiveCeiling + 1e-4) << signal.name << ", B " << blockSize << ", " << rate << " Hz";
            }
    }
}

TEST (LimiterStage, SteadyFullScaleSinePeaksCloseToTheEffectiveCeiling)
{
    LimiterStage stage (48000, 512);
    ASSERT_TRUE (stage.InitLimiter());
    const std::size_t frames = 48000;
    const std::vector<float> sine = Sine (frames, 1000.0, 48000.0, 1.0);
    std::vector<std::int16_t> samples (2 * frames);
    // Full scale at the input becomes 1.259 after the output gain, so the limiter has to hold it
    // down all the time.
    for (std::size_t n = 0; n < frames; ++n)
        samples[2 * n] = samples[2 * n + 1] = static_cast<std::int16_t> (std::lround (sine[n] * 32767.0f));
    for (std::size_t start = 0; start < frames; start += 512)
        stage.Process (samples.data() + 2 * start, samples.data() + 2 * start, std::min<std::size_t> (512, frames - start));
    int peak = 0;
    // The first half second is left out, so only the settled level counts, not the onset.
    for (std::size_t n = frames / 2; n < frames; ++n)
        peak = std::max (peak, std::abs (static_cast<int> (samples[2 * n])));
    // The ceiling is about 32198 in 16-bit; the soft minimum of the smoothed and the new gain, which are close for
    // a steady tone, settles a little below it, within 1 dB.
    EXPECT_LE (peak, static_cast<int> (kEffectiveCeiling * 32767.0) + 3);
    // The lower bound shows that the limiter does not squash more than needed: 0.891 * 32198 is
    // about 28697, so the peak has to lie between that and the ceiling.
    EXPECT_GE (peak, static_cast<int> (std::pow (10.0, -1.0 / 20.0) * kEffectiveCeiling * 32767.0));
}

TEST (LimiterStage, SilenceInGivesSilenceOut)
{
    LimiterStage stage (44100, 256);
    ASSERT_TRUE (stage.InitLimiter());
    std::vector<float> samples (2 * 256 * 8, 0.0f);
    RunInterleaved (stage, samples, 256);
    // Exactly 0, so the stage may add neither an offset nor noise of its own.
    for (float s : samples)
        ASSERT_EQ (s, 0.0f);
}

// One sample that is not finite, or a block so loud that the limiter's filters overflow, would leave NaN in its
// filters and detectors for good: the block after it must be finite again.
TEST (LimiterStage, RecoversFromNonFiniteAndOverflowingBlocksWithinOneBlock)
{
    constexpr std::size_t kBlock = 256;
    struct Case
    {
        const char* name;
        float value;
        // Spoils the whole block. Otherwise only the samples picked by the condition in the loop
        // below are replaced.
        bool everySample;
    };
    // 2.6e38 times the output gain of 1.259 is 3.27e38, still below the float limit of about
    // 3.40e38. The gain alone keeps these blocks finite, so it takes the sums inside the limiter
    // to overflow.
    const Case cases[] = {
        { "+inf", std::numeric_limits<float>::infinity(), false },
        { "-inf", -std::numeric_limits<float>::infinity(), false },
        { "NaN", std::numeric_limits<float>::quiet_NaN(), false },
        { "2.6e38 everywhere", 2.6e38f, true },
        { "alternating 2.6e38", 2.6e38f, false },
    };
    for (const auto& c : cases)
    {
        LimiterStage stage (48000, kBlock);
        ASSERT_TRUE (stage.InitLimiter());
        auto bad = Interleave (Sine (kBlock, 440.0, 48000.0, 0.5), Sine (kBlock, 440.0, 48000.0, 0.5));
        // Infinity and NaN hit index 37 alone, the right channel at frame 18. The alternating case
        // also takes the even indices, which are the left channel, with a minus at each multiple
        // of 4, so the left channel flips sign on each frame.
        for (std::size_t i = 0; i < bad.size(); ++i)
            if (c.everySample || i == 37 || (c.value == 2.6e38f && i % 2 == 0))
                bad[i] = (c.value == 2.6e38f && i % 4 == 0) ? -c.value : c.value;
        // Exactly one block, so the next call is already the one that has to come out finite.
        RunInterleaved (stage, bad, kBlock);

        auto sane = Interleave (Sine (4 * kBlock, 440.0, 48000.0, 0.5), Sine (4 * kBlock, 440.0, 48000.0, 0.5));
        RunInterleaved (stage, sane, kBlock);
        // Covers all four blocks from the first sample on: recovery is due at once, not after a
        // while.
        EXPECT_TRUE (std::all_of (sane.begin(), sane.end(), [] (float s) { return std::isfinite (s); })) << c.name;
        // Guards against a stage that stays finite by falling silent. With the delay of 7 frames,
        // the last output sample comes from input frame 1016, where the sine is about 0.46, far
        // above the bound.
        EXPECT_GT (std::abs (sane.back()), 0.01f) << c.name << ": still limiting, not silenced";
    }
}

TEST (LimiterStage, WithoutLimiterEveryLayoutWritesSilenceAndReportsFalse)
{
    LimiterStage stage (48000, 64);
    std::vector<float> interleaved (128, 0.5f);
    std::vector<std::int16_t> interleaved16 (128, 300);
    std::vector<float> left (64, 0.5f), right (64, 0.5f);
    std::vector<std::int16_t> left16 (64, 9), right16 (64, 9);
    float* planar[] = { left.data(), right.data() };
    std::int16_t* planar16[] = { left16.data(), right16.data() };
    EXPECT_FALSE (stage.Process (interleaved.data(), interleaved.data(), 64));
    EXPECT_FALSE (stage.Process (interleaved16.data(), interleaved16.data(), 64));
    EXPECT_FALSE (stage.Process (planar, planar, 64));
    EXPECT_FALSE (stage.Process (planar16, planar16, 64));
    // Each buffer started with a level that is not zero, so a zero here was written by the stage.
    for (std::size_t n = 0; n < 64; ++n)
        ASSERT_TRUE (interleaved[2 * n] == 0.0f && interleaved16[2 * n + 1] == 0 && left[n] == 0.0f && right16[n] == 0);
    // Settings have nothing to act on before InitLimiter, and the call says so instead of keeping
    // them silently.
    EXPECT_FALSE (stage.ApplySettings (LimiterSettings {}));
}

TEST (LimiterStage, SecondInitLimiterKeepsTheRunningLimiter)
{
    // The twin sees the same audio but no second InitLimiter, so any difference between the two
    // comes from that call.
    LimiterStage stage (44100, 128), twin (44100, 128);
    ASSERT_TRUE (stage.InitLimiter());
    ASSERT_TRUE (twin.InitLimiter());
    // Twice full scale keeps the limiter busy, so delay line and gain hold values that a restart
    // would visibly lose.
    std::vector<float> a = Interleave (Sine (1280, 500.0, 44100.0, 2.0), Sine (1280, 700.0, 44100.0, 2.0));
    std::vector<float> b = a;
    RunInterleaved (stage, a, 128);
    RunInterleaved (twin, b, 128);
    // Comparing the pointer shows that the limiter object was not replaced; the run below shows
    // that its contents were not reset either.
    const OutputLimiter* before = stage.GetLimiter();
    EXPECT_FALSE (stage.InitLimiter());
    EXPECT_EQ (stage.GetLimiter(), before);
    std::vector<float> c = Interleave (Sine (640, 300.0, 44100.0, 3.0), Sine (640, 300.0, 44100.0, 3.0));
    std::vector<float> d = c;
    RunInterleaved (stage, c, 128);
    RunInterleaved (twin, d, 128);
    // Equal bit for bit over 5 more blocks: both stages do the same arithmetic from the same
    // state.
    EXPECT_EQ (c, d) << "state untouched";
}

TEST (LimiterStage, ApplySettingsReachesTheLimiter)
{
    LimiterStage stage (48000, 128);
    ASSERT_TRUE (stage.InitLimiter());
    LimiterSettings settings;
    settings.oversampling = 4;
    settings.ceilingDb = -3.0;
    settings.detectorMode = 1;
    EXPECT_TRUE (stage.ApplySettings (settings));
    EXPECT_EQ (stage.GetLimiter()->applied.oversampling, 4);
    EXPECT_EQ (stage.GetLimiter()->applied.ceilingDb, -3.0);
    EXPECT_EQ (stage.GetLimiter()->applied.detectorMode, 1);
    // With the default settings the latency at 48000 Hz is 7 frames, so 191 shows that the new
    // settings changed the processing and were not just stored. A caller that compensates for the
    // delay has to ask again after ApplySettings.
    EXPECT_EQ (OutputLimiter::GetLatencySamples (stage.GetLimiter()), 191);
}

TEST (LimiterStage, FourLayoutsGiveTheSameSamples)
{
    const std::size_t frames = 256;
    // One stage per layout, each fed the same six blocks, so all four carry the same history from
    // block to block.
    LimiterStage interleavedStage (48000, frames), interleaved16Stage (48000, frames), planarStage (48000, frames),
        planar16Stage (48000, frames);
    for (LimiterStage* stage : { &interleavedStage, &interleaved16Stage, &planarStage, &planar16Stage })
        ASSERT_TRUE (stage->InitLimiter());
    for (int block = 0; block < 6; ++block)
    {
        // The left tone exceeds full scale and gets clipped below; the right one stays at 0.6. The
        // phase offsets differ from block to block, so the signal jumps at the borders.
        std::vector<float> left = Sine (frames, 440.0, 48000.0, 1.5, block * 0.3), right = Sine (frames, 97.0, 48000.0, 0.6, block);
        std::vector<std::int16_t> left16, right16;
        for (std::size_t n = 0; n < frames; ++n)
        {
            // 16-bit hosts hold at most full scale.
            left[n] = std::clamp (left[n], -1.0f, 1.0f);
            left16.push_back (static_cast<std::int16_t> (std::lround (left[n] * 32767.0f)));
            right16.push_back (static_cast<std::int16_t> (std::lround (right[n] * 32767.0f)));
        }
        // Both interleaved copies are taken before any stage runs, because the planar calls write
        // their output over the channel vectors.
        std::vector<float> interleaved = Interleave (left, right);
        std::vector<std::int16_t> interleaved16;
        for (std::size_t n = 0; n < frames; ++n)
        {
            interleaved16.push_back (left16[n]);
            interleaved16.push_back (right16[n]);
        }
        float* planar[] = { left.data(), right.data() };
        std::int16_t* planar16[] = { left16.data(), right16.data() };
        ASSERT_TRUE (interleavedStage.Process (interleaved.data(), interleaved.data(), frames));
        ASSERT_TRUE (interleaved16Stage.Process (interleaved16.data(), interleaved16.data(), frames));
        ASSERT_TRUE (planarStage.Process (planar, planar, frames));
        ASSERT_TRUE (planar16Stage.Process (planar16, planar16, frames));
        for (std::size_t n = 0; n < frames; ++n)
        {
            // By now `left` and `right` hold the planar stage's output. The layouts must agree
            // exactly, since they differ only in where the samples lie.
            ASSERT_EQ (interleaved[2 * n], left[n]);
            ASSERT_EQ (interleaved[2 * n + 1], right[n]);
            ASSERT_EQ (interleaved16[2 * n], left16[n]);
            ASSERT_EQ (interleaved16[2 * n + 1], right16[n]);
            // The 16-bit input is rounded to a step and the output truncated: a few steps at most.
            ASSERT_NEAR (left16[n] / 32767.0, left[n], 4.0 / 32767.0) << "block " << block << ", frame " << n;
            ASSERT_NEAR (right16[n] / 32767.0, right[n], 4.0 / 32767.0) << "block " << block << ", frame " << n;
        }
    }
}

TEST (LimiterStage, MoreFramesThanTheStageHoldsAreClamped)
{
    LimiterStage stage (48000, 64);
    ASSERT_TRUE (stage.InitLimiter());
    std::vector<float> samples (2 * 256, 0.25f);
    // Asks for 256 frames from a stage of 64. The buffer holds all 256, so a call without the
    // clamp would be seen in the loop below, which starts at sample 128, the first one of frame
    // 64.
    EXPECT_TRUE (stage.Process (samples.data(), samples.data(), 256));
    for (std::size_t n = 2 * 64; n < samples.size(); ++n)
        ASSERT_EQ (samples[n], 0.25f) << n;
}

TEST (LimiterStage, ProcessAllocatesNothing)
{
    // Each oversampling factor gets a stage of its own, as each may take a different path through
    // the limiter.
    for (std::int32_t oversampling : { 1, 2, 4 })
    {
        LimiterStage stage (48000, 512);
        ASSERT_TRUE (stage.InitLimiter());
        LimiterSettings settings;
        settings.oversampling = oversampling;
        // Applied before counting, so memory needed for the new settings may be taken here but not
        // while processing.
        ASSERT_TRUE (stage.ApplySettings (settings));
        std::vector<float> interleaved = Interleave (Sine (512, 300.0, 48000.0, 2.0), Sine (512, 3000.0, 48000.0, 2.0));
        std::vector<std::int16_t> interleaved16 (1024, 20000);
        // 0.9 times the output gain is 1.13, above the ceiling, so the limiter has to work during
        // the measured calls.
        std::vector<float> left (512, 0.9f), right (512, -0.9f);
        std::vector<std::int16_t> left16 (512, 32000), right16 (512, -32000);
        float* planar[] = { left.data(), right.data() };
        std::int16_t* planar16[] = { left16.data(), right16.data() };
        // Covers the four overloads with the full 512 frames the stage was built for.
        EXPECT_EQ (tessary::test::CountHeapOperations ([&] {
                       stage.Process (interleaved.data(), interleaved.data(), 512);
                       stage.Process (interleaved16.data(), interleaved16.data(), 512);
                       stage.Process (planar, planar, 512);
                       stage.Process (planar16, planar16, 512);
                   }),
                   0u)
            << "x" << oversampling;
    }
}
} // namespace
} // namespace spatial
