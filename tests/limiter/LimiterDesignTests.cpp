/*
 * Checks the limiter's building blocks and the values it derives from sample rate and settings.
 * Filters are judged by the frequency response computed from their coefficients, the sliding
 * minimum against a brute-force search, and the delay lines and half-band stages by the samples
 * they return. The later tests build a whole OutputLimiter and read its fields after Prepare,
 * ApplyParameters, Reset or SetParameter. Tables of look-ahead, hold and latency tie the parts
 * together, so a change to a filter length or a tree layout shows up here as well.
 */
#include "limiter/HalfBandFilters.h"
#include "limiter/LimiterFilters.h"
#include "limiter/OutputLimiter.h"
#include "limiter/PairDelayLine.h"
#include "limiter/SlidingMinimum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <deque>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace spatial
{
namespace
{
using Complex = std::complex<double>;

// |H (e^{j 2π x})| of a filter given by its numerator and denominator coefficients (a[0] = 1, y = Σb·x − Σa·y).
double Magnitude (const std::vector<double>& b, const std::vector<double>& a, double x)
{
    // One sample of delay at frequency x, where x is a fraction of the sample rate: 0.5 is half
    // the rate, where z1 is -1.
    const Complex z1 = std::polar (1.0, -2.0 * std::numbers::pi * x);
    Complex numerator = 0.0, denominator = 0.0, power = 1.0;
    // Runs to the longer of the two lists, so numerator and denominator may differ in length. The
    // power is advanced after both uses, which leaves the first coefficients undelayed.
    for (std::size_t i = 0; i < std::max (b.size(), a.size()); ++i)
    {
        if (i < b.size())
            numerator += b[i] * power;
        if (i < a.size())
            denominator += a[i] * power;
        power *= z1;
    }
    return std::abs (numerator / denominator);
}

// A filter without feedback has the denominator 1.
double FirMagnitude (const std::vector<double>& taps, double x)
{
    return Magnitude (taps, { 1.0 }, x);
}

// Lets a unique_ptr return the limiter through Destroy, the counterpart of Create, so a failed
// assertion that leaves the test early still releases it.
struct LimiterDeleter
{
    void operator() (OutputLimiter* limiter) const { OutputLimiter::Destroy (limiter); }
};
using LimiterPtr = std::unique_ptr<OutputLimiter, LimiterDeleter>;

// Prepare comes first because filter designs and delays depend on the rate, then the settings are
// applied. Reset ends any crossfade the settings started, so tests begin from a settled state.
LimiterPtr MakeLimiter (double rate, LimiterSettings settings = {})
{
    LimiterPtr limiter (OutputLimiter::Create());
    OutputLimiter::Prepare (limiter.get(), rate);
    OutputLimiter::ApplyParameters (limiter.get(), settings);
    OutputLimiter::Reset (limiter.get());
    return limiter;
}

// The two lengths put the centre on an even index (172) and on an odd one (25), so both ways of
// splitting the taps are covered. The sum of the taps is the gain at DC.
TEST (DesignHalfBandFir, UnityAtDcHalfAtTheCentreAndZeroAtEvenDistances)
{
    for (std::size_t taps : { 345u, 51u })
    {
        const std::vector<double> h = DesignHalfBandFir (taps);
        ASSERT_EQ (h.size(), taps);
        double sum = 0.0;
        for (double tap : h)
            sum += tap;
        EXPECT_NEAR (sum, 1.0, 1e-12) << taps;
        const std::size_t centre = taps / 2;
        EXPECT_NEAR (h[centre], 0.5, 1e-6) << taps;
        for (std::size_t j = 0; j < taps; ++j)
        {
            // The indices are unsigned, so the smaller is taken from the larger to avoid
            // wrap-around.
            const std::size_t distance = j > centre ? j - centre : centre - j;
            if (distance != 0 && distance % 2 == 0)
            {
                // Exact zero is required because the stages keep just the centre and the taps at
                // odd distances. Anything left in these taps would be dropped from the response.
                ASSERT_EQ (h[j], 0.0) << taps << " taps, tap " << j;
            }
            ASSERT_NEAR (h[j], h[taps - 1 - j], 1e-15) << "symmetric";
        }
    }
}

TEST (DesignHalfBandFir, PassesTheLowerBandAndStopsTheUpperOne)
{
    // Evaluated from the taps' own DTFT: flat to the band edge, more than 100 dB down beyond the transition.
    struct Case
    {
        std::size_t taps;
        double passEdge, stopEdge, ripple, stopGain;
    };
    // Pass and stop edges lie symmetrically around 0.25. The long design has the narrow transition
    // from 0.2 to 0.3, the short one needs 0.1 to 0.4. A gain of 1e-5 is -100 dB.
    for (const Case& c : { Case { 345, 0.2, 0.3, 1e-5, 1e-5 }, Case { 51, 0.1, 0.4, 1e-5, 1e-5 } })
    {
        const std::vector<double> h = DesignHalfBandFir (c.taps);
        for (double x = 0.0; x <= c.passEdge; x += 0.005)
            ASSERT_NEAR (FirMagnitude (h, x), 1.0, c.ripple) << c.taps << " taps at " << x;
        for (double x = c.stopEdge; x <= 0.5; x += 0.005)
            ASSERT_LT (FirMagnitude (h, x), c.stopGain) << c.taps << " taps at " << x;
        EXPECT_NEAR (FirMagnitude (h, 0.25), 0.5, 1e-9) << "half-band symmetry";
    }
}

TEST (HalfBandStages, SplitIntoCentreAndBranchWithTheirDelays)
{
    HalfBandUpsampler up345, up51;
    HalfBandDownsampler down345, down51;
    up345.Create (345, 2.0);
    up51.Create (51, 2.0);
    down345.Create (345, 1.0);
    down51.Create (51, 1.0);
    EXPECT_EQ (up345.branch.size(), 172u);
    EXPECT_EQ (up51.branch.size(), 26u);
    EXPECT_EQ (down345.branch.size(), 172u);
    // The centre index equals the number of branch taps before the centre: the odd taps 1 to 171
    // make 86, the even taps 0 to 24 make 13. The down stage's centre delay is one less, 85 and
    // 12.
    EXPECT_EQ (up345.centerIndex, 86u);
    EXPECT_EQ (up51.centerIndex, 13u);
    EXPECT_EQ (down345.centerDelay.size, 85u);
    EXPECT_EQ (down51.centerDelay.size, 12u);
    // The up stage doubles its taps to make up for the zeros between input samples, which halve
    // the level. The down stage keeps them as designed.
    EXPECT_DOUBLE_EQ (up345.center, 2.0 * up345.design[172]);
    EXPECT_DOUBLE_EQ (down51.center, down51.design[25]);
    // 345 taps: centre 172 (even), the branch holds the odd taps; 51 taps: centre 25, the even taps.
    EXPECT_DOUBLE_EQ (up345.branch[0], 2.0 * up345.design[1]);
    EXPECT_DOUBLE_EQ (up51.branch[0], 2.0 * up51.design[0]);
    EXPECT_DOUBLE_EQ (down51.branch[25], down51.design[50]);
}

TEST (HalfBandStages, UpThenDownReturnsALowSineDelayed)
{
    // Up and down by 2 through the 345-tap pair: 172 samples of the high rate each way less the down stage's
    // lead of 2, so 171 samples at the base rate.
    HalfBandUpsampler up;
    HalfBandDownsampler down;
    up.Create (345, 2.0);
    down.Create (345, 1.0);
    const double x = 0.05;
    std::vector<Pair> in (32), high (64), out (32);
    // The stages carry their history from one 32-sample block to the next, so a fault at a block
    // seam would break the sine.
    for (int block = 0; block < 20; ++block)
    {
        for (int i = 0; i < 32; ++i)
        {
            const double t = block * 32 + i;
            // The lanes carry different signals, a sine and a half-height cosine, so swapped or
            // mixed lanes cannot pass.
            in[i] = { std::sin (2.0 * std::numbers::pi * x * t), 0.5 * std::cos (2.0 * std::numbers::pi * x * t) };
        }
        up.Process (in.data(), 32, high.data());
        // The count is in low-rate samples for both stages: 32 here stands for 64 pairs read from
        // the high-rate buffer.
        down.Process (high.data(), 32, out.data());
        // The first 320 samples are skipped while the filters fill from silence. For the first 171
        // of them the expected value would need input from before the start.
        if (block < 10)
            continue;
        for (int i = 0; i < 32; ++i)
        {
            const double t = block * 32 + i - 171;
            ASSERT_NEAR (out[i].value[0], std::sin (2.0 * std::numbers::pi * x * t), 1e-5);
            ASSERT_NEAR (out[i].value[1], 0.5 * std::cos (2.0 * std::numbers::pi * x * t), 1e-5);
        }
    }
}

// The design is first made at 0.1 so that real coefficients are in place, and a pass-through that
// failed to clear them would be noticed. Infinity is a real input: a release of 0 gives it through
// 1 / seconds / rate.
TEST (LimiterFilterDesigns, FromHalfTheRateUpEachDesignPassesThrough)
{
    for (double x : { 0.5, 0.6, std::numeric_limits<double>::infinity() })
    {
        LimiterOnePole onePole;
        DesignOnePole (onePole, 0.1);
        DesignOnePole (onePole, x);
        EXPECT_TRUE (onePole.a0 == 1.0 && onePole.a1 == 0.0 && onePole.b1 == 0.0) << x;
        Bessel2LowPass bessel2;
        DesignBessel2 (bessel2, 0.1);
        DesignBessel2 (bessel2, x);
        EXPECT_TRUE (bessel2.b0 == 1.0 && bessel2.b1 == 0.0 && bessel2.b2 == 0.0 && bessel2.c1 == 0.0
                     && bessel2.c2 == 0.0)
            << x;
        Bessel3LowPass bessel3;
        DesignBessel3 (bessel3, 0.1);
        DesignBessel3 (bessel3, x);
        EXPECT_TRUE (bessel3.b0 == 1.0 && bessel3.b1 == 0.0 && bessel3.b3 == 0.0 && bessel3.c1 == 0.0
                     && bessel3.c3 == 0.0)
            << x;
    }
}

TEST (LimiterFilterDesigns, ResponsesMatchTheirPrototypes)
{
    for (double x : { 0.001, 0.01, 0.1, 0.3 })
    {
        LimiterOnePole onePole;
        DesignOnePole (onePole, x);
        // The filters add their feedback terms, while Magnitude expects them subtracted, hence the
        // changed signs here and in a3 and a2.
        const std::vector<double> a1 { 1.0, -onePole.b1 };
        EXPECT_NEAR (Magnitude ({ onePole.a0, onePole.a1 }, a1, 0.0), 1.0, 1e-12);
        EXPECT_NEAR (Magnitude ({ onePole.a0, onePole.a1 }, a1, x), std::sqrt (0.5), 1e-9) << "one-pole -3 dB";

        Bessel3LowPass bessel3;
        DesignBessel3 (bessel3, x);
        const std::vector<double> b3 { bessel3.b0, bessel3.b1, bessel3.b2, bessel3.b3 };
        const std::vector<double> a3 { 1.0, -bessel3.c1, -bessel3.c2, -bessel3.c3 };
        EXPECT_NEAR (Magnitude (b3, a3, 0.0), 1.0, 1e-9);
        EXPECT_NEAR (Magnitude (b3, a3, x), std::sqrt (0.5), 2e-6) << "Bessel-3 -3 dB at " << x;

        // Bessel-2: the prototype 3 / (s² + 3s + 3) at s = j tan(π f) / tan(π x) for any f.
        Bessel2LowPass bessel2;
        DesignBessel2 (bessel2, x);
        const std::vector<double> b2 { bessel2.b0, bessel2.b1, bessel2.b2 };
        const std::vector<double> a2 { 1.0, -bessel2.c1, -bessel2.c2 };
        // Twice the cutoff is capped at 0.45 because the tangent has its pole at 0.5: for x = 0.3
        // it would otherwise be 0.6.
        for (double f : { 0.0, x / 2.0, x, std::min (2.0 * x, 0.45) })
        {
            // At f = x this gives s = j and a magnitude of |3 / (2 + 3j)|, about 0.832. For this
            // filter x is thus not the -3 dB point, unlike for the other two.
            const Complex s (0.0, std::tan (std::numbers::pi * f) / std::tan (std::numbers::pi * x));
            EXPECT_NEAR (Magnitude (b2, a2, f), std::abs (3.0 / (s * s + 3.0 * s + 3.0)), 1e-9) << x << ", " << f;
        }
    }
}

// Every node covers eight below it, and each level under the root is padded to a multiple of
// eight. 65 leaves take 72 places, their 9 parents 16 and the next 2 nodes 8, which puts the root
// at 72 + 16 + 8 = 96. A single leaf is its own root.
TEST (SlidingMinimum, TreeShapeAndRootIndex)
{
    struct Case
    {
        std::uint32_t leaves, rootIndex;
    };
    // 28 leaves: 32 padded leaves, 4 nodes padded to 8, then the root: node 40 of 41.
    for (const Case& c : { Case { 28, 40 }, Case { 31, 40 }, Case { 1, 0 }, Case { 8, 8 }, Case { 9, 24 },
                           Case { 64, 72 }, Case { 65, 96 } })
    {
        SlidingMinimum window;
        window.Create (c.leaves);
        EXPECT_EQ (window.rootIndex, c.rootIndex) << c.leaves;
        EXPECT_EQ (window.nodes.size(), c.rootIndex + 1u) << c.leaves;
    }
    SlidingMinimum window;
    window.Create (28);
    EXPECT_EQ (window.nodes[27].value[0], 0.0);
    // Padding holds the largest double so that it can never win the minimum. Real leaves start at
    // 0.
    EXPECT_EQ (window.nodes[28].value[1], std::numeric_limits<double>::max()) << "padding";
    EXPECT_EQ (window.nodes[36].value[0], std::numeric_limits<double>::max()) << "upper-level padding";
}

// The deque holds the same last pairs as the window and is searched in full after each push. Sizes
// on both sides of 8 and 64 cover the steps in tree depth.
TEST (SlidingMinimum, RootIsTheMinimumOfTheLastPushedPairs)
{
    std::mt19937 random (4);
    std::uniform_real_distribution<double> value (0.0, 2.0);
    for (std::uint32_t leaves : { 1u, 5u, 8u, 9u, 28u, 31u, 64u, 65u, 200u })
    {
        SlidingMinimum window;
        window.Create (leaves);
        // The window and the deque must start from the same content, since the first pushes still
        // see the fill. Values from 0 to 2 fall on both sides of it.
        window.Fill (1.0);
        std::deque<Pair> last (leaves, Pair::Both (1.0));
        for (int n = 0; n < 1000; ++n)
        {
            const Pair x (value (random), value (random));
            last.push_back (x);
            // The oldest pair leaves before the comparison, so the window includes the pair just
            // pushed and a single leaf returns its own input.
            last.pop_front();
            const Pair root = window.Push (x);
            for (int c = 0; c < 2; ++c)
            {
                double expected = last.front().value[c];
                for (const Pair& p : last)
                    expected = std::min (expected, p.value[c]);
                // Compared exactly, because a minimum selects one of the stored values and does no
                // arithmetic. The lanes are checked apart, as their minima may come from different
                // pairs.
                ASSERT_EQ (root.value[c], expected) << leaves << " leaves, push " << n;
            }
        }
    }
}

TEST (PairDelayLine, DelaysAndKeepsTheNewestHistoryWhenResized)
{
    PairDelayLine line;
    line.Resize (4, 0.0);
    std::vector<Pair> signal;
    for (int i = 1; i <= 6; ++i)
        signal.push_back (Pair::Both (i));
    // Input and output are the same buffer, so the line must read a sample before it overwrites
    // it.
    line.Process (signal.data(), signal.data(), signal.size());
    const double delayed[] = { 0, 0, 0, 0, 1, 2 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (signal[i].value[0], delayed[i]);

    // Holds 3, 4, 5, 6 (oldest first). Growing to 6 puts the fill first; shrinking to 2 keeps 5 and 6.
    PairDelayLine grown = line;
    grown.Resize (6, -1.0);
    PairDelayLine shrunk = line;
    shrunk.Resize (2, -1.0);
    // The zeros pushed in serve just to bring out what is stored, oldest first. As many are pushed
    // as the line holds, so none of them comes out again.
    std::vector<Pair> out (6, Pair {});
    grown.Process (out.data(), out.data(), 6);
    const double grownOut[] = { -1, -1, 3, 4, 5, 6 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (out[i].value[1], grownOut[i]);
    std::vector<Pair> out2 (2, Pair {});
    shrunk.Process (out2.data(), out2.data(), 2);
    EXPECT_EQ (out2[0].value[0], 5.0);
    EXPECT_EQ (out2[1].value[0], 6.0);

    PairDelayLine none;
    Pair x = Pair::Both (7.0);
    none.Process (&x, &x, 1);
    EXPECT_EQ (x.value[0], 7.0) << "size 0 passes through";
}

TEST (OutputLimiterDesign, LookAheadHoldAndLatencyPerRateAndOversampling)
{
    struct Case
    {
        double rate;
        std::int32_t oversampling;
        std::uint32_t lookAhead, hold, rootIndex;
        std::int32_t latency;
    };
    // Without oversampling the latency is the look-ahead alone. At twice the rate the 345-tap pair
    // adds 171 samples: 171 + 12 / 2 = 177 at 44100, and 171 + 6.5 taken up to 178 at 48000. The
    // root index follows from the hold by the tree rule: 56 leaves and 8 places for their parents
    // give 64.
    const Case cases[] = {
        { 44100, 1, 6, 28, 40, 6 },    { 48000, 1, 7, 31, 40, 7 },    { 44100, 2, 12, 56, 64, 177 },
        { 48000, 2, 13, 61, 72, 178 }, { 44100, 4, 24, 112, 136, 190 }, { 48000, 4, 26, 121, 152, 191 },
    };
    for (const Case& c : cases)
    {
        LimiterSettings settings;
        settings.oversampling = c.oversampling;
        const LimiterPtr limiter = MakeLimiter (c.rate, settings);
        for (const LimiterBandStage& band : limiter->bands)
        {
            EXPECT_EQ (band.lookAhead.lookAhead, c.lookAhead) << c.rate << " x" << c.oversampling;
            EXPECT_EQ (band.lookAhead.window.leafCount, c.hold) << c.rate << " x" << c.oversampling;
            EXPECT_EQ (band.lookAhead.window.rootIndex, c.rootIndex) << c.rate << " x" << c.oversampling;
            EXPECT_EQ (band.lookAhead.audioDelay.size, c.lookAhead);
        }
        EXPECT_EQ (OutputLimiter::GetLatencySamples (limiter.get()), c.latency) << c.rate << " x" << c.oversampling;
        // The dry signal must wait as long as the limited one, or the two would be out of step
        // when mixed.
        EXPECT_EQ (limiter->dryDelay.size, static_cast<std::uint32_t> (c.latency)) << "dry delay follows";
        // The pairs are read as two-lane vectors: every store starts on a 16-byte boundary.
        for (const void* storage : { static_cast<const void*> (limiter->dryDelay.entries.data()),
                                     static_cast<const void*> (limiter->bands[0].lookAhead.window.nodes.data()),
                                     static_cast<const void*> (limiter->bands[2].lookAhead.gainDelay.entries.data()) })
            EXPECT_EQ (reinterpret_cast<std::uintptr_t> (storage) % 16, 0u);
        EXPECT_DOUBLE_EQ (limiter->coreRate, c.rate * c.oversampling);
        // The crossfade lasts 0.3 s at the oversampled rate, rounded to the nearest sample: 14400
        // at 48000 without oversampling and 57600 at four times.
        EXPECT_EQ (limiter->crossfade.length, static_cast<std::uint32_t> (std::floor (0.3 * c.rate * c.oversampling + 0.5)));
    }
}

// Before the first ApplyParameters the ceiling is 1, the knee is 1.5 dB wide and the band releases
// pass through. What depends on the rate alone, look-ahead and crossfade length, is already in
// place.
TEST (OutputLimiterDesign, PreparedWithoutParametersHasOnlyTheRateDesigns)
{
    LimiterPtr limiter (OutputLimiter::Create());
    OutputLimiter::Prepare (limiter.get(), 48000.0);
    EXPECT_EQ (limiter->ceilingGain[0], 1.0);
    EXPECT_EQ (limiter->ceilingGain[1], 1.0);
    EXPECT_NEAR (limiter->bands[0].knee.kneeRatio, std::pow (10.0, -1.5 / 20.0), 1e-15);
    for (const ReleaseSmoother& smoother : limiter->bandReleaseSmoothers)
        EXPECT_TRUE (smoother.release.a0 == 1.0 && smoother.release.b1 == 0.0);
    EXPECT_EQ (limiter->bands[0].lookAhead.lookAhead, 7u);
    EXPECT_EQ (limiter->crossfade.length, 14400u);
}

TEST (OutputLimiterDesign, FixedSettingsGiveTheCeilingKneeAndReleases)
{
    const LimiterPtr limiter = MakeLimiter (48000.0);
    // The ceiling of -0.1 dB is lowered by a further factor of 1.006: 0.98855 / 1.006 is about
    // 0.9827.
    const double ceiling = std::pow (10.0, -0.1 / 20.0) / 1.006;
    EXPECT_NEAR (limiter->ceilingGain[0], ceiling, 1e-15);
    EXPECT_NEAR (limiter->ceilingGain[1], ceiling, 1e-15);
    const KneeCurve& knee = limiter->bands[3].knee;
    EXPECT_NEAR (knee.kneeRatio, std::pow (10.0, -2.0 / 20.0), 1e-15);
    EXPECT_NEAR (knee.kneeEnd, 2.0 - knee.kneeRatio, 1e-15);
    EXPECT_TRUE (limiter->releaseEnabled);
    EXPECT_FALSE (limiter->crossfade.towardsWideband);
    // Position equal to length means that no crossfade is running.
    EXPECT_EQ (limiter->crossfade.position, limiter->crossfade.length);
    // The low band releases ten times slower than the high band: its one-pole sits at A / 10.
    LimiterOnePole expectedLow, expectedHigh;
    // The 50 ms release as a fraction of the sample rate: 1 / 0.05 / 48000, about 0.000417. The
    // low band uses a tenth of it.
    const double a = 1.0 / 0.05 / 48000.0;
    DesignOnePole (expectedLow, a / 10.0);
    DesignOnePole (expectedHigh, a);
    EXPECT_DOUBLE_EQ (limiter->bandReleaseSmoothers[0].release.b1, expectedLow.b1);
    EXPECT_DOUBLE_EQ (limiter->bandReleaseSmoothers[2].release.b1, expectedHigh.b1);
}

// Each call names a parameter by index and passes a double. Depending on the parameter, an
// unusable value is clamped or refused, and the derived fields must follow the stored setting at
// once.
TEST (OutputLimiterParameters, SetParameterConvertsClampsAndRefuses)
{
    const LimiterPtr limiter = MakeLimiter (44100.0);
    OutputLimiter* l = limiter.get();

    // A negative knee is clamped to 0, which makes the ratio 1 and pulls start and end of the knee
    // together on the ceiling.
    OutputLimiter::SetParameter (l, 2, -3.0);
    EXPECT_EQ (l->applied.kneeDb, 0.0);
    EXPECT_EQ (l->bands[1].knee.kneeStart, 1.0) << "hard knee";
    EXPECT_EQ (l->bands[1].knee.kneeEnd, 1.0);

    OutputLimiter::SetParameter (l, 3, 0.5);
    EXPECT_EQ (l->applied.bandTimeScale, 1.0);
    EXPECT_EQ (l->bandTimeScale, 1.0);

    // The mode is cut to a whole number, not rounded, so 2.9 selects mode 2.
    OutputLimiter::SetParameter (l, 0, 2.9);
    EXPECT_EQ (l->applied.detectorMode, 2);
    OutputLimiter::SetParameter (l, 0, 1.0);
    EXPECT_TRUE (l->releaseEnabled);
    EXPECT_TRUE (l->crossfade.towardsWideband);
    OutputLimiter::SetParameter (l, 0, 0.0);
    EXPECT_FALSE (l->releaseEnabled);

    OutputLimiter::SetParameter (l, 6, 0.0);
    EXPECT_FALSE (l->altGainPath);
    // Switches are on for any value other than 0. Cutting 0.5 to a whole number first would turn
    // this one off.
    OutputLimiter::SetParameter (l, 6, 0.5);
    EXPECT_TRUE (l->applied.altGainPath);
    EXPECT_TRUE (l->altGainPath);
    OutputLimiter::SetParameter (l, 7, std::nan (""));
    EXPECT_TRUE (l->applied.midSide) << "not-a-number counts as on";
    OutputLimiter::SetParameter (l, 7, 0.0);

    const LimiterSettings before = l->applied;
    // Index 11 is the first one past the last parameter. All eleven settings are compared, so a
    // write to a neighbouring one would show.
    OutputLimiter::SetParameter (l, 11, 123.0);
    const LimiterSettings after = l->applied;
    EXPECT_TRUE (before.detectorMode == after.detectorMode && before.ceilingDb == after.ceilingDb
                 && before.kneeDb == after.kneeDb && before.bandTimeScale == after.bandTimeScale
                 && before.releaseMs == after.releaseMs && before.midDetectorCutDb == after.midDetectorCutDb
                 && before.altGainPath == after.altGainPath && before.midSide == after.midSide
                 && before.sideCeilingOffsetDb == after.sideCeilingOffsetDb && before.dryMix == after.dryMix
                 && before.oversampling == after.oversampling)
        << "index 11 changes nothing";

    // Set to 2 beforehand, so that keeping the old factor can be told apart from falling back to
    // 1.
    OutputLimiter::SetParameter (l, 10, 2.0);
    EXPECT_EQ (l->applied.oversampling, 2);
    for (double refused : { 0.0, 3.0, -4.0, 8.0, std::nan ("") })
    {
        OutputLimiter::SetParameter (l, 10, refused);
        EXPECT_EQ (l->applied.oversampling, 2) << refused;
        EXPECT_DOUBLE_EQ (l->coreRate, 88200.0) << refused;
    }
    OutputLimiter::SetParameter (l, 10, 4.9);
    EXPECT_EQ (l->applied.oversampling, 4) << "truncated toward zero";

    // Unlike the knee, a negative release is not clamped: the earlier 50 ms stay. Zero is a valid
    // value and switches the smoothing off.
    OutputLimiter::SetParameter (l, 4, -5.0);
    EXPECT_EQ (l->applied.releaseMs, 50.0) << "a negative release is refused";
    OutputLimiter::SetParameter (l, 4, 0.0);
    EXPECT_EQ (l->applied.releaseMs, 0.0);
    for (const ReleaseSmoother& smoother : l->widebandReleaseSmoothers)
        EXPECT_TRUE (smoother.release.a0 == 1.0 && smoother.release.a1 == 0.0 && smoother.release.b1 == 0.0)
            << "a release of 0 is a pass-through";

    // The parameter is a cut, so a positive 6 gives the factor 10^(-6/20), about 0.501.
    OutputLimiter::SetParameter (l, 5, 6.0);
    EXPECT_NEAR (l->midDetectorScale, std::pow (10.0, -6.0 / 20.0), 1e-15);
}

// The offset is stored while mid/side is off and has no effect yet. Turning mid/side on must bring
// it in without its being set again.
TEST (OutputLimiterParameters, SideCeilingOffsetAppliesOnlyInMidSide)
{
    const LimiterPtr limiter = MakeLimiter (48000.0);
    OutputLimiter* l = limiter.get();
    OutputLimiter::SetParameter (l, 8, -6.0);
    EXPECT_EQ (l->ceilingGain[1], l->ceilingGain[0]) << "ignored without mid/side";
    OutputLimiter::SetParameter (l, 7, 1.0);
    EXPECT_NEAR (20.0 * std::log10 (l->ceilingGain[1] / l->ceilingGain[0]), -6.0, 1e-12);
}

// A second Prepare must derive everything again from the stored settings, with no new
// ApplyParameters: 2 * 48000 gives the core rate of 96000, and the latency becomes the 178 of the
// table above.
TEST (OutputLimiterParameters, PrepareForANewRateKeepsTheSettings)
{
    LimiterSettings settings;
    settings.oversampling = 2;
    settings.ceilingDb = -1.0;
    const LimiterPtr limiter = MakeLimiter (44100.0, settings);
    OutputLimiter::Prepare (limiter.get(), 48000.0);
    EXPECT_EQ (limiter->applied.oversampling, 2);
    EXPECT_EQ (limiter->applied.ceilingDb, -1.0);
    EXPECT_DOUBLE_EQ (limiter->coreRate, 96000.0);
    EXPECT_EQ (OutputLimiter::GetLatencySamples (limiter.get()), 178);
    EXPECT_NEAR (limiter->ceilingGain[0], std::pow (10.0, -1.0 / 20.0) / 1.006, 1e-15);
}
} // namespace
} // namespace spatial
