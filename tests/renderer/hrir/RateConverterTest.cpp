/*
 * Checks a streaming sample-rate converter for its factor and length arithmetic, its refusals, its
 * sample values and its heap use. Ramp supplies multichannel input, and Convert sizes an output
 * from the converter's current state and then runs Process. Expected samples come from a
 * double-precision reference, from a second converter fed in one block, or from a computed sine. A
 * converter carries its position and past input from one Process call to the next, so tests that
 * need a silent past start with a new one.
 */
#include "renderer/hrir/RateConverter.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace spatial
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

// The sine's frequency grows with the channel number, so swapped or mixed channels show up as
// wrong samples. The slow slope keeps the signal from repeating exactly, so a shift by a whole
// period shows too.
AudioBuffer Ramp(std::size_t channels, std::size_t frames)
{
    AudioBuffer buffer(channels, frames);
    for (std::size_t c = 0; c < channels; ++c)
        for (std::size_t i = 0; i < frames; ++i)
            buffer[c][i] = std::sin(0.05f * static_cast<float>(i * (c + 1))) + 0.001f * static_cast<float>(i);
    return buffer;
}

AudioBuffer Convert(RateConverter& converter, const AudioBuffer& input)
{
    // The length must be asked for before Process runs, because it depends on the phase left by
    // earlier blocks and Process moves that phase on.
    AudioBuffer output(input.GetChannelCount(), converter.GetOutputLength(input.GetFrameCount()));
    converter.Process(input, output);
    return output;
}

// Direct double-precision polyphase conversion from a silent past: output i sits at input time i·M/L, so its
// newest input frame is floor(i·M/L) and it uses the prototype taps (i·M mod L) + j·L, j < 14.
std::vector<double> ReferenceConversion(const std::vector<double>& x, std::size_t up, std::size_t down,
                                        std::size_t outputs)
{
    const std::size_t m = std::max(up, down);
    // The prototype spans 13 periods of the larger factor, rounded up to an even length so that n
    // / 2 is a whole index for the centre tap. Factors 3 and 1 give 39, rounded up to 40; factors
    // 160 and 147 give 2080.
    std::size_t n = 13 * m;
    n += n % 2;
    std::vector<double> h(n);
    // Cutoff in radians per up-sampled frame. Dividing by the larger factor puts it at the lower
    // of the two Nyquist limits, which removes images when going up and aliases when going down.
    const double omega = kPi / static_cast<double>(m);
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i)
    {
        const double window = 0.5 * (1.0 - std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(n - 1)));
        const double d = static_cast<double>(i) - static_cast<double>(n) / 2.0;
        // At the centre d is 0 and the quotient would be 0 / 0, so its limit omega is used
        // instead.
        h[i] = window * (i == n / 2 ? omega : std::sin(omega * d) / d);
        sum += h[i];
    }
    // The taps are scaled to sum to the up factor, not to 1: each output uses only one tap in
    // every `up`, so each phase then sums to about 1 and a constant input keeps its level.
    for (double& tap : h)
        tap *= static_cast<double>(up) / sum;

    std::vector<double> y(outputs, 0.0);
    for (std::size_t i = 0; i < outputs; ++i)
    {
        // With factors 160 and 147, output 2 sits at 294 / 160: its newest input frame is 1 and
        // its phase is 134.
        const std::size_t newest = i * down / up;
        const std::size_t phase = i * down % up;
        // Frames before the first count as silence, so j stops at `newest`. The bound on n matters
        // for uneven phases: with 40 taps and an up factor of 3, j = 13 reaches tap 39 in phase 0
        // but falls past the end in phases 1 and 2.
        for (std::size_t j = 0; j < 14 && j <= newest; ++j)
            if (phase + j * up < n && newest - j < x.size())
                y[i] += h[phase + j * up] * x[newest - j];
    }
    return y;
}

TEST(RateConverter, GreatestCommonDivisor)
{
    EXPECT_EQ(GreatestCommonDivisor(44100, 48000), 300);
    EXPECT_EQ(GreatestCommonDivisor(0, 5), 5);
    EXPECT_EQ(GreatestCommonDivisor(-12, 18), 6);
    EXPECT_EQ(GreatestCommonDivisor(7, 0), 7);
}

TEST(RateConverter, SupportedRatePairs)
{
    struct Case
    {
        int source;
        int target;
        bool supported;
    };
    // The pairs sit on both sides of each limit. Reducing 1260 to 1 leaves a down factor of 1260,
    // while 44100 and 44101 share no divisor and stay far too large. At 14 taps per phase, an up
    // factor of 1170 needs 16380 taps and 1171 needs 16394.
    const Case cases[] = {
        {44100, 48000, true}, {48000, 44100, true}, {8000, 11025, true}, {1260, 1, true},
        {1261, 1, false},     {44100, 44101, false}, {48000, 48000, true},
        // Up factors above 1170 would need more than 16384 polyphase taps: refused.
        {1, 1170, true},      {1, 1171, false},      {1, 1260, false},
        {0, 48000, false},    {-44100, 48000, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AreSampleRatesSupported(c.source, c.target), c.supported) << c.source << " -> " << c.target;
}

TEST(RateConverter, FactorsAndLengthsOfTheUsualPairs)
{
    RateConverter converter;
    ASSERT_TRUE(converter.SetRates(44100, 48000, 1));
    EXPECT_EQ(converter.GetUpFactor(), 160u);
    EXPECT_EQ(converter.GetDownFactor(), 147u);
    EXPECT_EQ(converter.GetTapsPerPhase(), 14u);
    // Outputs are due while i * 147 < 256 * 160 = 40960, which holds for i = 0 to 278.
    EXPECT_EQ(converter.GetOutputLength(256), 279u);
    const AudioBuffer out = Convert(converter, Ramp(1, 256));
    EXPECT_EQ(out.GetFrameCount(), 279u);
    // The next output, number 279, is due at 279 * 147 = 41013, which is 53 steps past the end of
    // the block. That is less than one input frame of 160 steps, so the carry stays 0.
    EXPECT_EQ(converter.GetPhase(), 53u);
    EXPECT_EQ(converter.GetCarry(), 0u);

    RateConverter down;
    ASSERT_TRUE(down.SetRates(48000, 44100, 4));
    EXPECT_EQ(down.GetOutputLength(256), 236u);

    RateConverter half;
    ASSERT_TRUE(half.SetRates(96000, 48000, 2));
    EXPECT_EQ(half.GetUpFactor(), 1u);
    EXPECT_EQ(half.GetDownFactor(), 2u);
    EXPECT_EQ(half.GetTapsPerPhase(), 14u);
    EXPECT_EQ(half.GetOutputLength(256), 128u);
}

TEST(RateConverter, RefusesWhatItCannotHold)
{
    RateConverter converter;
    ASSERT_TRUE(converter.SetRates(44100, 48000, 2));
    EXPECT_FALSE(converter.SetRates(44100, 48000, RateConverter::kMaxChannels + 1));
    EXPECT_FALSE(converter.SetRates(1, 1171, 1));
    EXPECT_FALSE(converter.SetRates(44100, 0, 1));
    // Nothing changed by the refusals.
    EXPECT_EQ(converter.GetUpFactor(), 160u);
    EXPECT_EQ(converter.GetDownFactor(), 147u);
    EXPECT_TRUE(converter.SetRates(1, 1170, RateConverter::kMaxChannels));
}

TEST(RateConverter, EqualRatesCopyTheInput)
{
    RateConverter converter;
    ASSERT_TRUE(converter.SetRates(48000, 48000, 3));
    EXPECT_EQ(converter.GetOutputLength(100), 100u);
    EXPECT_EQ(converter.GetMaxOutputLength(100), 100u);
    AudioBuffer input = Ramp(3, 100);
    input.SetSourceId(7);
    // Deliberately the wrong shape: Process has to resize it to 3 x 100 and pass on the source id
    // as well as the samples.
    AudioBuffer output(1, 1);
    converter.Process(input, output);
    ASSERT_EQ(output.GetChannelCount(), 3u);
    ASSERT_EQ(output.GetFrameCount(), 100u);
    EXPECT_EQ(output.GetSourceId(), 7);
    for (std::size_t c = 0; c < 3; ++c)
        for (std::size_t i = 0; i < 100; ++i)
            ASSERT_EQ(output[c][i], input[c][i]);
}

TEST(RateConverter, MatchesADirectPolyphaseReference)
{
    struct Case
    {
        int source;
        int target;
    };
    for (const Case c : {Case{44100, 48000}, Case{48000, 44100}, Case{96000, 48000}, Case{16000, 48000}})
    {
        RateConverter converter;
        // Resetting a converter that has no rates yet must do no harm to the SetRates that
        // follows.
        converter.ResetState();
        ASSERT_TRUE(converter.SetRates(c.source, c.target, 2));
        const AudioBuffer input = Ramp(2, 300);
        const AudioBuffer output = Convert(converter, input);
        for (std::size_t ch = 0; ch < 2; ++ch)
        {
            const std::vector<double> x(input[ch].begin(), input[ch].end());
            const auto y = ReferenceConversion(x, converter.GetUpFactor(), converter.GetDownFactor(),
                                               output.GetFrameCount());
            for (std::size_t i = 0; i < y.size(); ++i)
                ASSERT_NEAR(output[ch][i], y[i], 2e-4) << c.source << " -> " << c.target << " frame " << i;
        }
    }
}

TEST(RateConverter, BlockwiseConversionEqualsOneBlock)
{
    // None of these sizes lines up with the 147-frame cycle, so blocks begin at many phases.
    // Single frames are the hardest case: the first yields 2 outputs and the second only 1.
    for (const std::size_t block : {std::size_t{5}, std::size_t{1}, std::size_t{13}, std::size_t{64}})
    {
        const AudioBuffer input = Ramp(2, 400);
        RateConverter whole;
        ASSERT_TRUE(whole.SetRates(44100, 48000, 2));
        const AudioBuffer expected = Convert(whole, input);

        RateConverter pieces;
        ASSERT_TRUE(pieces.SetRates(44100, 48000, 2));
        std::vector<std::vector<float>> streamed(2);
        for (std::size_t start = 0; start < 400; start += block)
        {
            // The last block may be short: 400 frames in blocks of 13 end with one of 10.
            AudioBuffer part(2, std::min(block, 400 - start));
            for (std::size_t c = 0; c < 2; ++c)
                for (std::size_t i = 0; i < part.GetFrameCount(); ++i)
                    part[c][i] = input[c][start + i];
            const AudioBuffer out = Convert(pieces, part);
            for (std::size_t c = 0; c < 2; ++c)
                streamed[c].insert(streamed[c].end(), out[c].begin(), out[c].end());
        }
        for (std::size_t c = 0; c < 2; ++c)
        {
            ASSERT_EQ(streamed[c].size(), expected.GetFrameCount()) << "block " << block;
            // Exact equality, not a tolerance: splitting the input must not change even the
            // rounding.
            for (std::size_t i = 0; i < streamed[c].size(); ++i)
                ASSERT_EQ(streamed[c][i], expected[c][i]) << "block " << block << " frame " << i;
        }
    }
}

TEST(RateConverter, KeepsTheLevelAndPitchOfASine)
{
    RateConverter converter;
    ASSERT_TRUE(converter.SetRates(44100, 48000, 1));
    AudioBuffer input(1, 4410);
    for (std::size_t i = 0; i < input.GetFrameCount(); ++i)
        input[0][i] = static_cast<float>(std::sin(2.0 * kPi * 1000.0 * static_cast<double>(i) / 44100.0));
    const AudioBuffer output = Convert(converter, input);
    // Steady state, away from the start-up transient and the end: compare with a 1 kHz sine at 48 kHz, late by
    // the prototype's group delay of 2080 / 2 up-sampled frames (6.5 input frames).
    double error = 0.0;
    double energy = 0.0;
    double best = 0.0;
    for (std::size_t i = 200; i < 4600; ++i)
    {
        const double s = output[0][i];
        energy += s * s;
        best = std::max(best, std::abs(s));
        const double expected = std::sin(2.0 * kPi * 1000.0 * (static_cast<double>(i) * 147.0 / 160.0 - 6.5) / 44100.0);
        error += (s - expected) * (s - expected);
    }
    // A unit sine has a mean square of 0.5, so dividing by it makes 0 dB mean an unchanged level.
    const double rmsDb = 10.0 * std::log10(energy / 4400.0 / 0.5);
    EXPECT_NEAR(rmsDb, 0.0, 0.1);
    // The limit is tight enough to catch a small delay error: half an input frame at 1 kHz is
    // 0.071 radians, which gives a ratio of about 0.005.
    EXPECT_LT(error / energy, 1e-3); // same frequency and phase
}
TEST(RateConverter, ConvertsWithoutAllocating)
{
    RateConverter converter;
    ASSERT_TRUE(converter.SetRates(44100, 48000, RateConverter::kMaxChannels));
    const AudioBuffer in = Ramp(RateConverter::kMaxChannels, 256);
    // Sized for the longest block, since the length varies with the phase: these four blocks yield
    // 279, 279, 278 and 279 frames. Setup and buffers stay outside the counted part.
    AudioBuffer out(RateConverter::kMaxChannels, converter.GetMaxOutputLength(256));
    EXPECT_EQ(tessary::test::CountHeapOperations([&] {
                  for (int b = 0; b < 4; ++b)
                      converter.Process(in, out);
              }),
              0u);
}
} // namespace
} // namespace spatial
