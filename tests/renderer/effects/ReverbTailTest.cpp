/*
 * Drives the spectral reverb tail with repeatable noise and checks its output as a stream. A test
 * builds a tail for one rate and block size, sets the reverberation times and perhaps a gain, and
 * then passes blocks in order, because the tail carries state between calls. Output lags the
 * input, so a test must run past the first silent frames before it expects sound. Other tests read
 * the band curves and windows directly, and the last one measures the decay time from the output.
 */
#include "EffectsTestSupport.h"

#include "renderer/effects/ReverbTables.h"
#include "renderer/effects/ReverbTail.h"
#include "renderer/hrir/HannWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace spatial
{
namespace
{
using test::UniformRt60;

std::vector<float> Noise(std::size_t frames, uint32_t seed)
{
    std::vector<float> noise(frames);
    for (float& s : noise)
    {
        seed = 1103515245u * seed + 12345u;
        // The top 24 bits fit a float exactly and scale to −0.5 up to just under 0.5. Seed 3 steps
        // to 3310558080, whose top bits, 12931867, give about 0.271.
        s = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
    return noise;
}

struct Stereo
{
    std::vector<float> left;
    std::vector<float> right;
};

// Feeds whole blocks of the signal (the last partial block is dropped) and collects both outputs.
Stereo Stream(SpectralTailReverb& tail, const std::vector<float>& signal, std::size_t block)
{
    AudioBuffer in(1, block);
    AudioBuffer out(2, block);
    Stereo result;
    for (std::size_t start = 0; start + block <= signal.size(); start += block)
    {
        std::copy(signal.begin() + static_cast<std::ptrdiff_t>(start),
                  signal.begin() + static_cast<std::ptrdiff_t>(start + block), in[0].begin());
        tail.Process(in[0], &out[0], &out[1]);
        result.left.insert(result.left.end(), out[0].begin(), out[0].end());
        result.right.insert(result.right.end(), out[1].begin(), out[1].end());
    }
    return result;
}

TEST(SpectralTail, BinsPerBandAt48kHz)
{
    SpectralTailReverb tail(48000, 512);
    // Each band has a different time, so a bin assigned to the wrong band reads a different table
    // entry.
    const Rt60Set rt60 = {0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
    tail.SetRt60Values(rt60.data());
    const std::size_t expected[] = {4, 4, 8, 15, 30, 60, 121, 241, 482};
    std::size_t bin = 0;
    for (std::size_t band = 0; band < 9; ++band)
    {
        const auto index = static_cast<std::size_t>(OnsetCurveIndex(rt60[band], 48000.0f));
        for (std::size_t i = 0; i < expected[band]; ++i, ++bin)
        {
            ASSERT_EQ(tail.GetFeedbackCurve()[bin], TailFeedbackTable[index]) << "band " << band << " bin " << bin;
            ASSERT_EQ(tail.GetInputGainCurve()[bin], TailInputGainTable[index]) << "band " << band << " bin " << bin;
        }
    }
    // 4 + 4 + 8 + 15 + 30 + 60 + 121 + 241 + 482 = 965. Bins above the top band have both curves
    // at zero.
    EXPECT_EQ(bin, 965u);
    for (; bin < SpectralTailReverb::kBins; ++bin)
    {
        ASSERT_EQ(tail.GetFeedbackCurve()[bin], 0.0f) << bin;
        ASSERT_EQ(tail.GetInputGainCurve()[bin], 0.0f) << bin;
    }

    // At 16 kHz the bands reach the last bin, so none is left at zero.
    SpectralTailReverb low(16000, 512);
    low.SetRt60Values(UniformRt60(1.0f).data());
    for (std::size_t i = 0; i < SpectralTailReverb::kBins; ++i)
        ASSERT_GT(low.GetFeedbackCurve()[i], 0.0f) << i;
}

TEST(SpectralTail, SilentWhenEveryRt60IsTooShort)
{
    constexpr std::size_t block = 512;
    SpectralTailReverb tail(48000, block);
    // 0.14 s lies below 0.15 s, the time of the first table entry.
    tail.SetRt60Values(UniformRt60(0.14f).data());
    EXPECT_TRUE(tail.IsSilent());
    AudioBuffer in(1, block);
    AudioBuffer out(2, block);
    for (float& s : in[0])
        s = 0.5f;
    // Six blocks are 3072 frames, well past the 1024 silent frames that even an audible tail
    // starts with.
    for (int b = 0; b < 6; ++b)
    {
        // The ones make the test fail if Process returns without writing zeros.
        for (float& s : out[0])
            s = 1.0f;
        for (float& s : out[1])
            s = 1.0f;
        tail.Process(in[0], &out[0], &out[1]);
        for (std::size_t i = 0; i < block; ++i)
        {
            ASSERT_EQ(out[0][i], 0.0f);
            ASSERT_EQ(out[1][i], 0.0f);
        }
    }
}

TEST(SpectralTail, MutesAtOneThousandth)
{
    constexpr std::size_t block = 512;
    const auto noise = Noise(8 * block, 3);
    // The limit itself mutes, and a gain just above it does not.
    for (const auto& [gain, muted] : {std::pair{0.001f, true}, std::pair{0.0011f, false}})
    {
        SpectralTailReverb tail(48000, block);
        tail.SetRt60Values(UniformRt60(1.0f).data());
        tail.SetGain(gain);
        EXPECT_EQ(tail.IsMuted(), muted);
        const Stereo out = Stream(tail, noise, block);
        double energy = 0.0;
        for (const float s : out.left)
            energy += s * s;
        EXPECT_EQ(energy == 0.0, muted) << gain;
    }
}

TEST(SpectralTail, GainScalesTheOutput)
{
    constexpr std::size_t block = 512;
    const auto noise = Noise(24 * block, 5);
    SpectralTailReverb full(48000, block);
    SpectralTailReverb half(48000, block);
    full.SetRt60Values(UniformRt60(1.0f).data());
    half.SetRt60Values(UniformRt60(1.0f).data());
    half.SetGain(0.5f);
    const Stereo a = Stream(full, noise, block);
    const Stereo b = Stream(half, noise, block);
    // The peak guards against a pass with both outputs at zero, since half of silence is silence.
    double peak = 0.0;
    for (std::size_t i = 0; i < a.left.size(); ++i)
    {
        peak = std::max(peak, static_cast<double>(std::abs(a.left[i])));
        ASSERT_NEAR(b.left[i], 0.5f * a.left[i], 1e-6 + 1e-5 * std::abs(a.left[i])) << i;
        ASSERT_NEAR(b.right[i], 0.5f * a.right[i], 1e-6 + 1e-5 * std::abs(a.right[i])) << i;
    }
    EXPECT_GT(peak, 0.0);
}

// A hop needs 1024 input frames, which is two blocks of 512, so the first sound comes out with the
// third block.
TEST(SpectralTail, FirstTwoBlocksOf512AreSilent)
{
    constexpr std::size_t block = 512;
    SpectralTailReverb tail(48000, block);
    tail.SetRt60Values(UniformRt60(1.0f).data());
    const Stereo out = Stream(tail, Noise(3 * block, 9), block);
    for (std::size_t i = 0; i < 2 * block; ++i)
        ASSERT_EQ(out.left[i], 0.0f) << i;
    double energy = 0.0;
    for (std::size_t i = 2 * block; i < 3 * block; ++i)
        energy += out.left[i] * out.left[i];
    EXPECT_GT(energy, 0.0);
    // The left and right outputs differ only in their phases.
    EXPECT_NE(out.left[2 * block + 10], out.right[2 * block + 10]);
}

TEST(SpectralTail, SynthesisWindow)
{
    SpectralTailReverb tail(48000, 512);
    const AudioChannel& window = tail.GetWindow();
    // Symmetric about its centre, sample 2048 (the three overlapped 2049-point halves drop their last point).
    for (std::size_t i = 1; i < 2048; ++i)
        ASSERT_NEAR(window[i], window[4096 - i], 1e-9) << i;
    // Hann windows overlapped by half add up to a constant, so the middle is flat, here at 0.75 /
    // 4096 or about 0.000183.
    for (std::size_t i = 1024; i < 3072; ++i)
        ASSERT_NEAR(window[i], 0.75f / 4096.0f, 1e-9) << i;
    EXPECT_EQ(window[0], 0.0f);
}

TEST(SpectralTail, HannWindows)
{
    AudioBuffer w(1, 6);
    FillHannWindow(true, 5, w[0]);
    const float full[] = {0.0f, 0.5f, 1.0f, 0.5f, 0.0f};
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(w[0][i], full[i], 1e-6);
    // With false, the three points are the rising half of a six-point window, so the cosine has a
    // period of 5. Point 2 is about 0.905, and the peak of 1 is not reached.
    FillHannWindow(false, 3, w[0]);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(w[0][i], 0.5 * (1.0 - std::cos(2.0 * 3.14159265358979 * static_cast<double>(i) / 5.0)), 1e-6);
}

// Hops run every 1024 input frames whatever the block size, so every block size must give the same output
// stream, shifted only by the frames its output rings start with. A dropped or repeated block breaks that.
TEST(SpectralTail, NoBlockIsDroppedOrRepeated)
{
    const std::size_t total = 4 * 16384;
    const auto noise = Noise(total, 11);
    SpectralTailReverb reference(48000, 1024);
    reference.SetRt60Values(UniformRt60(2.0f).data());
    const Stereo expected = Stream(reference, noise, 1024);
    ASSERT_EQ(reference.GetPrimedFrames(), 1024u);

    // These sizes lie below and above the hop, and several neither divide it nor are multiples of
    // it, so hops fall at varying places inside a block.
    for (const std::size_t block : {256u, 1000u, 1025u, 1500u, 2048u, 16384u})
    {
        SpectralTailReverb tail(48000, block);
        tail.SetRt60Values(UniformRt60(2.0f).data());
        const Stereo out = Stream(tail, noise, block);
        const std::size_t primed = tail.GetPrimedFrames();
        for (std::size_t i = 0; i < primed; ++i)
            ASSERT_EQ(out.left[i], 0.0f) << "block " << block;
        // out[i] = expected[i − primed + 1024]
        for (std::size_t i = primed; i < out.left.size() && i + 1024 - primed < expected.left.size(); ++i)
        {
            // i is at least primed, so the unsigned index cannot wrap. The loop needs both length
            // limits because partial blocks are dropped: size 1000 yields 65 blocks, or 65000
            // frames, against 65536 in the reference.
            const float e = expected.left[i + 1024 - primed];
            ASSERT_NEAR(out.left[i], e, 1e-5 + 1e-4 * std::abs(e)) << "block " << block << " frame " << i;
            const float r = expected.right[i + 1024 - primed];
            ASSERT_NEAR(out.right[i], r, 1e-5 + 1e-4 * std::abs(r)) << "block " << block << " frame " << i;
        }
    }
}

// Reverberation time from the energy decay curve (Schroeder's backward integration) after the input stops,
// fitted between −5 and −35 dB and extrapolated to 60 dB.
double MeasureRt60(float rt60)
{
    constexpr int rate = 48000;
    constexpr std::size_t block = 1024;
    const std::size_t excitation = rate;
    // For 2 s this is 3.5 s of silence, or 168000 frames. After 1.6 times the reverberation time
    // the tail should be down about 96 dB, so cutting it there barely affects a fit that ends at
    // −35 dB.
    const auto decayFrames = static_cast<std::size_t>((1.6f * rt60 + 0.3f) * rate);
    std::vector<float> signal = Noise(excitation, 17);
    signal.resize(excitation + decayFrames, 0.0f);

    SpectralTailReverb tail(rate, block);
    tail.SetRt60Values(UniformRt60(rt60).data());
    const Stereo out = Stream(tail, signal, block);

    // One extra zero entry starts the backward sum, so the last frame needs no special case.
    std::vector<double> edc(out.left.size() - excitation + 1, 0.0);
    // The decrement sits in the condition, so i runs from the last frame down to excitation
    // itself.
    for (std::size_t i = out.left.size(); i-- > excitation;)
        edc[i - excitation] = edc[i - excitation + 1] + out.left[i] * out.left[i] + out.right[i] * out.right[i];
    const double start = edc[0];
    double n = 0.0;
    double sumT = 0.0;
    double sumL = 0.0;
    double sumTT = 0.0;
    double sumTL = 0.0;
    // Leaves out the extra zero entry, whose logarithm would be minus infinity.
    for (std::size_t i = 0; i + 1 < edc.size(); ++i)
    {
        const double level = 10.0 * std::log10(edc[i] / start);
        if (level > -5.0 || level < -35.0)
            continue;
        const double t = static_cast<double>(i) / rate;
        n += 1.0;
        sumT += t;
        sumL += level;
        sumTT += t * t;
        sumTL += t * level;
    }
    // Least-squares slope in dB per second. A slope of −30 gives −60 / −30 = 2 s.
    const double slope = (n * sumTL - sumT * sumL) / (n * sumTT - sumT * sumT);
    return -60.0 / slope;
}

TEST(SpectralTail, DecaysBy60DecibelsOverTheRt60)
{
    for (const float rt60 : {0.5f, 2.0f, 5.0f})
    {
        const double measured = MeasureRt60(rt60);
        // The tolerance is 20 percent, so 2 s accepts 1.6 to 2.4 s.
        EXPECT_NEAR(measured, rt60, 0.2 * rt60) << "RT60 " << rt60 << " s measured " << measured << " s";
    }
}
} // namespace
} // namespace spatial
