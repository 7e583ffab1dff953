/*
 * Checks biquad sections, crossover and band-pass designs and a one-pole smoother against
 * references worked out in the tests themselves. Designed coefficients are judged in two ways:
 * Magnitude evaluates the transfer function at one frequency, and SettledOutput runs a real
 * section until its output has settled. The filter tests compare single-precision output with a
 * recursion kept in double, or use short signals that can be followed by hand. Equality is asked
 * for where the result should be a copy or an exactly known value, and a tolerance is given where
 * rounding enters.
 */
#include "renderer/buffers/AudioBuffer.h"
#include "renderer/filters/BiquadSection.h"
#include "renderer/filters/FilterDesign.h"
#include "renderer/filters/OnePoleLowpass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <vector>

namespace
{
using spatial::AudioBuffer;
using spatial::BiquadCoeffs;

constexpr double kPi = 3.14159265358979323846;

AudioBuffer Signal (std::vector<float> samples)
{
    AudioBuffer buffer (1, samples.size());
    std::copy (samples.begin(), samples.end(), buffer[0].begin());
    return buffer;
}

/** |H(e^jw)| of a coefficient set as given (not normalised), in double precision. */
double Magnitude (const BiquadCoeffs& c, double frequency, double rate)
{
    // This is z^-1 on the unit circle, hence the negative angle: it is 1 at 0 Hz and -1 at half
    // the rate.
    const std::complex<double> z1 = std::polar (1.0, -2.0 * kPi * frequency / rate);
    const auto z2 = z1 * z1;
    const auto numerator = static_cast<double> (c.b[0]) + static_cast<double> (c.b[1]) * z1 + static_cast<double> (c.b[2]) * z2;
    // Keeping a[0] in the denominator is what lets a set with a0 = 2 give the same response as its
    // normalised form.
    const auto denominator = static_cast<double> (c.a[0]) + static_cast<double> (c.a[1]) * z1 + static_cast<double> (c.a[2]) * z2;
    return std::abs (numerator / denominator);
}

/** Steady-state output level of a section fed with a constant (DC) or an alternating (Nyquist) signal. */
float SettledOutput (const BiquadCoeffs& c, bool alternate)
{
    spatial::BiquadSection section (c);
    float y = 0;
    // The start-up transient has to die away before the last sample is read; 4000 samples are
    // about 83 ms at 48 kHz.
    for (int i = 0; i < 4000; ++i)
        y = section.FilterSample (alternate && i % 2 ? -1.0f : 1.0f);
    // The last index, 3999, is odd, so an alternating input ends on -1 and a unity-gain section
    // ends near -1 too. The absolute value drops that sign.
    return std::abs (y);
}

TEST (BiquadSection, DefaultAndScaledPassThroughCopyExactly)
{
    const auto input = Signal ({ 1.0f, -0.5f, 0.25f, 3.0f, -7.0f, 0.125f });
    // The second set has a0 = b0 = 2, so dividing by a0 turns it into the plain pass-through.
    for (const BiquadCoeffs& c : { BiquadCoeffs(), BiquadCoeffs (2, 0, 0, 2, 0, 0) })
    {
        spatial::BiquadSection section (c);
        AudioBuffer output (1, 6);
        section.Filter (input[0], &output[0]);
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_EQ (output[0][i], input[0][i]);
    }
}

TEST (BiquadSection, MatchesTheDifferenceEquationAndNormalisesByA0)
{
    const BiquadCoeffs c (2.0f, -1.2f, 0.4f, 0.6f, 0.3f, -0.1f);
    spatial::BiquadSection section (c, 1000);
    // Built with 1000 as its second argument, the section must report 256 transition frames.
    EXPECT_EQ (section.GetTransitionFrames(), 256u);
    // Normalising divides a1 by a0, -1.2 / 2 = -0.6, while a[0] still reads 2. Dividing a set read
    // back from the section by its a[0] would therefore normalise it twice.
    EXPECT_FLOAT_EQ (section.GetCoefficients().a[1], -0.6f);
    EXPECT_EQ (section.GetCoefficients().a[0], 2.0f);

    std::vector<float> x (64);
    // The extra unit impulse at index 3 adds content at all frequencies to the single sine.
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = std::sin (0.3f * static_cast<float> (i)) + (i == 3 ? 1.0f : 0.0f);
    auto buffer = Signal (x);
    section.Filter (buffer[0], &buffer[0]); // in place

    // Direct form I in double: a0 y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2].
    std::vector<double> y (x.size());
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        double acc = 0.6 * x[n];
        // Feedback terms change sign when moved to the input side: a1 = -1.2 adds 1.2 y[n-1] and
        // a2 = 0.4 subtracts 0.4 y[n-2]. The index guards stand for a state that starts at zero.
        if (n >= 1) acc += 0.3 * x[n - 1] + 1.2 * y[n - 1];
        if (n >= 2) acc += -0.1 * x[n - 2] - 0.4 * y[n - 2];
        y[n] = acc / 2.0;
    }
    for (std::size_t n = 0; n < x.size(); ++n)
        EXPECT_NEAR (buffer[0][n], y[n], 1e-5) << n;
}

TEST (BiquadSection, NewCoefficientsActOnTheOldState)
{
    spatial::BiquadSection section (BiquadCoeffs (1, -0.5f, 0, 1, 0, 0)); // y = x + 0.5 y[-1]
    section.FilterSample (1.0f);                                         // w1 = 1
    section.SetCoefficients (BiquadCoeffs (1, 0, 0, 0, 1, 0));          // y = w1 of the old state
    // The input is 0, so the 1 can only come from state that survived the change of coefficients.
    EXPECT_EQ (section.FilterSample (0.0f), 1.0f);
    section.Reset();
    EXPECT_EQ (section.FilterSample (0.0f), 0.0f);
}

TEST (FilterDesign, CrossoverIsSixDecibelsDownAndComplementary)
{
    for (const int rate : { 44100, 48000, 96000 })
        for (const float fc : { 200.0f, 1000.0f, 5000.0f })
        {
            BiquadCoeffs low, high;
            spatial::MakeCrossoverCoeffs (rate, fc, low, high);
            EXPECT_EQ (low.a, high.a);
            // The bilinear transform bends the frequency axis as tan(pi f / rate), so the analogue
            // prototype has to be compared at warped frequencies.
            const double wc = std::tan (kPi * fc / rate);
            for (const double f : { 20.0, 100.0, static_cast<double> (fc), 3000.0, 15000.0 })
            {
                // Warped frequency relative to the crossover. At 48 kHz with fc = 1000 and f =
                // 3000, w is about 3.03, which gives about 0.098 for the low band and 0.902 for
                // the high band; the two references sum to 1 at any w.
                const double w = std::tan (kPi * f / rate) / wc;
                // Single-precision coefficients move the response by up to about 1e-3 where the poles sit close
                // to z = 1 (low crossover, high rate).
                EXPECT_NEAR (Magnitude (low, f, rate), 1.0 / (1.0 + w * w), 2e-3) << rate << " " << fc << " " << f;
                EXPECT_NEAR (Magnitude (high, f, rate), w * w / (1.0 + w * w), 2e-3) << rate << " " << fc << " " << f;
            }
            EXPECT_NEAR (Magnitude (low, fc, rate), 0.5, 1e-3);
            EXPECT_NEAR (Magnitude (high, fc, rate), 0.5, 1e-3);
        }

    BiquadCoeffs low, high;
    spatial::MakeCrossoverCoeffs (48000, 1000.0f, low, high);
    EXPECT_NEAR (SettledOutput (low, false), 1.0f, 1e-4f);
    EXPECT_NEAR (SettledOutput (high, false), 0.0f, 1e-4f);
    EXPECT_NEAR (SettledOutput (high, true), 1.0f, 1e-4f);
    EXPECT_NEAR (SettledOutput (low, true), 0.0f, 1e-4f);
}

TEST (FilterDesign, BandPassPeaksAtUnityAtItsCentre)
{
    for (const float centre : { 125.0f, 1000.0f, 4000.0f })
        for (const int octaves : { 1, 2 })
        {
            const auto c = spatial::MakeBandPassCoeffs (48000, centre, octaves);
            EXPECT_NEAR (Magnitude (c, centre, 48000), 1.0, 1e-4) << centre << " " << octaves;
            EXPECT_NEAR (Magnitude (c, 0.0, 48000), 0.0, 1e-6);
            EXPECT_NEAR (Magnitude (c, 24000.0, 48000), 0.0, 1e-6);
            // Even the two-octave band reaches its half-power level about one octave above the
            // centre, so two octaves above it the response must be below 0.71.
            EXPECT_LT (Magnitude (c, centre * 4.0, 48000), 0.71);
            EXPECT_NEAR (SettledOutput (c, false), 0.0f, 1e-4f);
        }
    // The half-power points of a one-octave band lie about half an octave either side.
    const auto c = spatial::MakeBandPassCoeffs (48000, 1000.0f, 1);
    EXPECT_NEAR (Magnitude (c, 1000.0 * std::sqrt (2.0), 48000), std::sqrt (0.5), 0.02);
}

TEST (OnePoleLowpass, CutoffToCoefficient)
{
    // The floor itself counts as off: 20 Hz gives 0, yet 20.001 Hz gives 0.9974. The coefficient
    // jumps there instead of fading out.
    EXPECT_EQ (spatial::CutoffToPoleCoefficient (20.0f, 48000), 0.0f);
    EXPECT_EQ (spatial::CutoffToPoleCoefficient (5.0f, 48000), 0.0f);
    EXPECT_EQ (spatial::CutoffToPoleCoefficient (std::numeric_limits<float>::quiet_NaN(), 48000), 0.0f);
    EXPECT_NEAR (spatial::CutoffToPoleCoefficient (20.001f, 48000), 0.9974, 1e-4);
    EXPECT_NEAR (spatial::CutoffToPoleCoefficient (8000.0f, 48000), 0.4885, 1e-4);
    EXPECT_LT (spatial::CutoffToPoleCoefficient (10000.0f, 48000), spatial::CutoffToPoleCoefficient (1000.0f, 48000));
}

TEST (OnePoleLowpass, SmoothsLikeTheRecursionAndBypassesBelowTheFloor)
{
    spatial::OnePoleLowpass filter (0.75f);
    auto input = Signal ({ 1, 1, 1, -1, 0.5f, 0 });
    AudioBuffer output (1, 6);
    ASSERT_TRUE (filter.Filter (input[0], &output[0]));
    double y = 0;
    for (std::size_t i = 0; i < 6; ++i)
    {
        // The new input weighs 1 - 0.75, so the first outputs are 0.25, 0.4375 and 0.578125.
        y = 0.25 * input[0][i] + 0.75 * y;
        EXPECT_NEAR (output[0][i], y, 1e-6) << i;
    }

    // A negative coefficient is clamped to 0, which means bypass: Filter returns false and leaves
    // the output unwritten, so the caller has to go on with the input.
    filter.SetCoefficient (-0.2f);
    EXPECT_EQ (filter.GetCoefficient(), 0.0f);
    auto bypassInput = Signal ({ 3, 4, 5 });
    AudioBuffer untouched (1, 3);
    untouched[0][0] = 42.0f;
    EXPECT_FALSE (filter.Filter (bypassInput[0], &untouched[0]));
    EXPECT_EQ (untouched[0][0], 42.0f);

    // Switched on again, it starts from the last input (5), not from its old output.
    filter.SetCoefficient (0.5f);
    auto next = Signal ({ 5 });
    AudioBuffer one (1, 1);
    filter.Filter (next[0], &one[0]);
    // 0.5 * 5 + 0.5 * 5 = 5. Resuming from the last smoothed output, about 0.197, would give about
    // 2.6 instead.
    EXPECT_EQ (one[0][0], 5.0f);

    filter.SetCoefficient (1.5f);
    EXPECT_EQ (filter.GetCoefficient(), 1.0f);
    filter.SetCoefficient (std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (filter.GetCoefficient(), 0.0f);
}
} // namespace
