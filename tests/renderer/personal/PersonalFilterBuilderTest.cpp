// Personal SH-HRIR sets built from SOFA files made by make_test_sofa.py and from Debian's KEMAR file.
#include "renderer/personal/PersonalFilterBuilder.h"
#include "renderer/personal/PersonalResampler.h"
#include "sofa/PersonalHrtfFile.h"

#include "../ambisonics/ShReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>

// libmysofa leaks the attributes it had read when it gives up on a malformed file (short_ir.sofa): its leak, which
// this code cannot free, so the leak checker leaves that library alone.
extern "C" __attribute__ ((visibility ("default"))) const char* __lsan_default_suppressions()
{
    // LeakSanitizer looks this function up by name, hence the C linkage and default visibility.
    // The pattern after "leak:" is matched against the names in an allocation's stack, here the
    // library's.
    return "leak:libmysofa.so\n";
}

namespace spatial
{
namespace
{
const std::string kFolder = TESSARY_TEST_SOFA_DIR;
// An absolute path outside the test folder: the KEMAR test needs this file installed on the
// machine and fails in Loaded without it.
const std::string kKemar = "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa";

// Uses EXPECT because ASSERT only works in functions that return void. After a failed load the
// caller therefore still receives a file object, one without data.
PersonalHrtfFile Loaded (const std::string& path)
{
    PersonalHrtfFile file (path);
    EXPECT_TRUE (file.Load()) << path;
    return file;
}

// Loads and builds in one step. The result is empty when the builder refuses the file, so callers
// check it before use. The file object is gone on return, while the built sets live on.
std::optional<PersonalShHrirs> Build (const std::string& name, int order, int rate = 48000)
{
    const auto file = Loaded (kFolder + "/" + name);
    return BuildPersonalShHrirs (file, order, rate);
}

/** The two ear signals of a unit impulse from a direction, decoded in double precision: the left ear sums the
    left set weighted by the direction's SN3D values, the right ear the mirrored right set with the sign of
    every negative-m channel flipped. */
struct Ears
{
    std::vector<double> left, right;
};

Ears Decode (const PersonalShHrirs& sets, int order, double azimuthDegrees, double elevationDegrees)
{
    const auto gains = reference::Encoding (order, reference::Radians (azimuthDegrees),
                                            reference::Radians (elevationDegrees));
    // The left set's length is used for both ears, so the right set must have at least as many
    // frames.
    const auto frames = sets.left.GetFrameCount();
    Ears ears { std::vector<double> (frames), std::vector<double> (frames) };
    // Counts channels in step with the loops: order n from low to high, and within it m from -n to
    // n. For order 3 the right ear's sign flips on channels 1, 4, 5, 9, 10 and 11.
    std::size_t channel = 0;
    for (int n = 0; n <= order; ++n)
        for (int m = -n; m <= n; ++m, ++channel)
            for (std::size_t j = 0; j < frames; ++j)
            {
                ears.left[j] += gains[channel] * sets.left[channel][j];
                ears.right[j] += (m < 0 ? -1.0 : 1.0) * gains[channel] * sets.right[channel][j];
            }
    return ears;
}

// Positive when the left ear is louder. Twice the amplitude on the left is four times the energy,
// or about 6 dB. The 0.0 start value keeps the sum in double.
double LevelDifferenceDb (const Ears& ears)
{
    const auto energy = [] (const std::vector<double>& x) { return std::inner_product (x.begin(), x.end(), x.begin(), 0.0); };
    return 10.0 * std::log10 (energy (ears.left) / energy (ears.right));
}

/** The signal through a 33-tap Hann window: a low-pass near 1.4 kHz at 48 kHz, where interaural time cues live. */
std::vector<double> LowPassed (const std::vector<double>& x)
{
    // The (k + 1) / (taps + 1) spacing leaves no zero weight at the ends and puts the peak of 1 at
    // k = 16. Being symmetric, the window delays both ears by the same 16 samples, so the lag
    // between them is unchanged. The weights add up to 17, not 1, which scales the correlation but
    // does not move its peak.
    constexpr int taps = 33;
    std::vector<double> y (x.size() + taps, 0.0);
    for (std::size_t j = 0; j < x.size(); ++j)
        for (int k = 0; k < taps; ++k)
            y[j + static_cast<std::size_t> (k)] += x[j] * (0.5 - 0.5 * std::cos (2.0 * reference::kPi * (k + 1) / (taps + 1)));
    return y;
}

/** Lag (in samples) by which the right ear follows the left, from the peak of the cross-correlation of their
    low bands. */
int TimeDifference (const Ears& decoded)
{
    const Ears ears { LowPassed (decoded.left), LowPassed (decoded.right) };
    const int frames = static_cast<int> (ears.left.size());
    int bestLag = 0;
    double best = -1.0e300;
    // Forty samples are 0.83 ms at 48 kHz, wider than the largest delay the head model below
    // gives, about 31.5 samples at 90 degrees. A positive lag pairs a left sample with a later
    // right one, so it means the source is on the left.
    for (int lag = -40; lag <= 40; ++lag)
    {
        double sum = 0.0;
        for (int j = 0; j < frames; ++j)
            if (j + lag >= 0 && j + lag < frames)
                sum += ears.left[static_cast<std::size_t> (j)] * ears.right[static_cast<std::size_t> (j + lag)];
        // The strict comparison keeps the lowest lag when two sums are equal, and the very low
        // start value lets even a negative sum win.
        if (sum > best)
        {
            best = sum;
            bestLag = lag;
        }
    }
    return bestLag;
}

// The sum of an impulse response is its gain at 0 Hz, which the resampling test compares before
// and after.
double Sum (const AudioChannel& channel)
{
    return std::accumulate (channel.begin(), channel.end(), 0.0);
}
} // namespace

TEST (PersonalHrtfFile, ReportsNothingBeforeLoadAndTheFileAfter)
{
    // A file object can be queried before any load: counts and rate are 0 and the data pointers
    // null.
    PersonalHrtfFile empty;
    EXPECT_EQ (empty.GetMeasurementCount(), 0);
    EXPECT_EQ (empty.GetIrValueCount(), 0);
    EXPECT_EQ (empty.GetSampleRate(), 0);
    EXPECT_EQ (empty.GetIrValues(), nullptr);
    EXPECT_EQ (empty.GetSourcePositions(), nullptr);

    PersonalHrtfFile missing (kFolder + "/no_such_file.sofa");
    EXPECT_FALSE (missing.Load());

    auto file = Loaded (kFolder + "/analytic_48k.sofa");
    // The sizes depend on each other: 46 measurements by 2 receivers by 256 samples give 23,552
    // response values, and three coordinates per measurement give 138 position values.
    EXPECT_EQ (file.GetMeasurementCount(), 46);
    EXPECT_EQ (file.GetIrLength(), 256);
    EXPECT_EQ (file.GetReceiverCount(), 2);
    EXPECT_EQ (file.GetIrValueCount(), 46 * 2 * 256);
    EXPECT_EQ (file.GetSourcePositionCount(), 3 * 46);
    EXPECT_EQ (file.GetSampleRate(), 48000);

    // A second file replaces the first one's data.
    file = Loaded (kFolder + "/analytic_44k.sofa");
    EXPECT_EQ (file.GetIrLength(), 200);
    EXPECT_EQ (file.GetSampleRate(), 44100);
    EXPECT_EQ (Loaded (kFolder + "/rate_fraction.sofa").GetSampleRate(), 47999);
}

TEST (PersonalHrtfFile, UnreadableFileLoadsNothing)
{
    PersonalHrtfFile file (kFolder + "/not_sofa.sofa");
    EXPECT_FALSE (file.Load());
    EXPECT_EQ (file.GetMeasurementCount(), 0);
    EXPECT_EQ (file.GetIrValues(), nullptr);
    // The builder also accepts an object whose load failed and answers with an empty result.
    EXPECT_FALSE (BuildPersonalShHrirs (file, 1, 48000));
}

TEST (MatchMeasuredDirections, FindsTheFirstExactMatchOfEveryPair)
{
    // Triples of azimuth, elevation and distance. Entries 0 and 2 share a direction and differ
    // only in distance, so a search for (10, 0) has to return 0, not 2.
    const std::vector<float> positions { 10, 0, 1, 69.1f, 0, 1.4f, 10, 0, 2, 290.9f, 0, 1 };
    struct Case
    {
        const char* name;
        std::vector<float> pairs;
        std::vector<int> expected;
    };
    // It is all or nothing: one pair without a match empties the whole result, even though (10, 0)
    // was found. 290.90002f is the next float above 290.9f, so a single rounding step already
    // breaks a match. -69.1 is not wrapped to 290.9 either, although both name the same direction.
    const Case cases[] {
        { "every pair", { 69.1f, 0, 10, 0, 290.9f, 0 }, { 1, 0, 3 } },
        { "distance ignored, first of equal directions", { 10, 0 }, { 0 } },
        { "one pair missing", { 10, 0, 20, 0 }, {} },
        { "nearly equal is not equal", { 290.90002f, 0 }, {} },
        { "mirror written negative", { -69.1f, 0 }, {} },
        { "no pairs", {}, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ (MatchMeasuredDirections (c.pairs, positions), c.expected) << c.name;

    EXPECT_TRUE (MatchMeasuredDirections ({ 10, 0 }, { 10, 0 }).empty()) << "a position needs three values";
}

TEST (PersonalFilterBuilder, RefusesFilesItCannotBuildFrom)
{
    const char* refused[] { "one_receiver.sofa", "rate_zero.sofa", "rate_nan.sofa", "delay_nan.sofa",
                            "delay_huge.sofa", "too_long.sofa", "short_ir.sofa" };
    for (const auto* name : refused)
    {
        PersonalHrtfFile file (kFolder + "/" + name);
        // A file may be turned down at either step. If it does load, the builder must refuse it
        // for every order.
        if (! file.Load())
            continue;
        for (int order = 1; order <= 3; ++order)
            EXPECT_FALSE (BuildPersonalShHrirs (file, order, 48000)) << name << " order " << order;
    }
}

TEST (PersonalFilterBuilder, JudgesTheResponseLengthAtTheRenderersRate)
{
    // 400 samples at 8 kHz: 400, 800 and 2,400 samples at 8, 16 and 48 kHz, against a limit of 2,048.
    PersonalHrtfFile file (kFolder + "/long_at_48k.sofa");
    ASSERT_TRUE (file.Load());
    EXPECT_TRUE (BuildPersonalShHrirs (file, 1, 8000));
    EXPECT_TRUE (BuildPersonalShHrirs (file, 1, 16000));
    EXPECT_FALSE (BuildPersonalShHrirs (file, 1, 48000));
    // At 4 kHz the response would be only 200 samples long, far below the limit, so it is the rate
    // itself that is refused.
    EXPECT_FALSE (BuildPersonalShHrirs (file, 1, 4000)) << "a rate no renderer runs at";

    // Above 48 kHz the limit keeps its duration: 2,048 samples at 48 kHz are 8,192 at 192 kHz.
    EXPECT_EQ (MaxPersonalIrLength (44100), 2048u);
    // The 44.1 kHz limit above is the same 2,048 and not a scaled 1,882: the limit grows above 48
    // kHz but does not shrink below it.
    EXPECT_EQ (MaxPersonalIrLength (48000), 2048u);
    EXPECT_EQ (MaxPersonalIrLength (192000), 8192u);
}

TEST (PersonalFilterBuilder, BuildsOnlyTheOrdersWhoseDirectionsAreMeasured)
{
    // This file loads, so the refusals that follow come from the builder, not from reading.
    const auto kemar = Loaded (kKemar);
    for (int order = 1; order <= 3; ++order)
        EXPECT_FALSE (BuildPersonalShHrirs (kemar, order, 48000)) << "KEMAR order " << order;

    // Each order is judged by itself. The same file serves orders 1 and 3 but not 2, so success at
    // a high order says nothing about a lower one.
    EXPECT_TRUE (Build ("analytic_26.sofa", 1));
    EXPECT_FALSE (Build ("analytic_26.sofa", 2));
    EXPECT_TRUE (Build ("analytic_26.sofa", 3));

    for (int order = 1; order <= 3; ++order)
    {
        const auto sets = Build ("analytic_48k.sofa", order);
        ASSERT_TRUE (sets) << order;
        // Full-order channel counts: 4, 9 and 16 for orders 1, 2 and 3.
        const auto channels = static_cast<std::size_t> ((order + 1) * (order + 1));
        EXPECT_EQ (sets->left.GetChannelCount(), channels);
        EXPECT_EQ (sets->right.GetChannelCount(), channels);
        EXPECT_EQ (sets->left.GetFrameCount(), 256u) << "no resampling at the file's own rate";
        EXPECT_EQ (sets->right.GetFrameCount(), 256u);
    }
}

TEST (PersonalFilterBuilder, ResamplesToTheRenderersRateKeepingTheGainAtDc)
{
    // 200 * 48000 / 44100 is 217.7, so the length is rounded down.
    EXPECT_EQ (PersonalResampledLength (200, 44100, 48000), 217u);
    EXPECT_EQ (PersonalResampledLength (256, 48000, 96000), 512u);

    // Built at the file's own rate, this set is the unresampled reference for the second one.
    const auto native = Build ("analytic_44k.sofa", 1, 44100);
    const auto resampled = Build ("analytic_44k.sofa", 1, 48000);
    ASSERT_TRUE (native && resampled);
    EXPECT_EQ (native->left.GetFrameCount(), 200u);
    EXPECT_EQ (resampled->left.GetFrameCount(), 217u);
    EXPECT_EQ (resampled->right.GetFrameCount(), 217u);

    for (std::size_t c = 0; c < 4; ++c)
    {
        const double before = Sum (native->left[c]);
        // Channels that sum to nearly zero are left out, since dividing by such a sum would
        // magnify tiny errors. For the others the 1 % limit also catches a missing scale factor:
        // 217 samples in place of 200 would otherwise raise the sum by roughly 9 %.
        if (std::abs (before) > 0.05)
        {
            EXPECT_NEAR (Sum (resampled->left[c]) / before, 1.0, 0.01) << "channel " << c;
        }
    }
}

TEST (PersonalFilterBuilder, AnalyticHeadKeepsItsInterauralCues)
{
    struct Direction
    {
        double azimuth, elevation;
    };
    // All of these lie on the left, in front and behind, above and below. That is why the loop can
    // demand a positive level and time difference for each of them.
    const Direction directions[] { { 90, 0 }, { 45, 0 }, { 30, 20 }, { 135, -20 }, { 60, 35 } };

    for (int order = 1; order <= 3; ++order)
    {
        const auto sets = Build ("analytic_48k.sofa", order);
        ASSERT_TRUE (sets);
        // Straight ahead both ears are equally far away, so neither cue may favour a side.
        const auto front = Decode (*sets, order, 0, 0);
        EXPECT_NEAR (LevelDifferenceDb (front), 0.0, 0.5) << "order " << order;
        EXPECT_EQ (TimeDifference (front), 0) << "order " << order;

        for (const auto& d : directions)
        {
            const auto left = Decode (*sets, order, d.azimuth, d.elevation);
            // The same direction reflected to the right, for example 45 to 315 degrees. Both cues
            // must keep their size and change sign.
            const auto right = Decode (*sets, order, 360.0 - d.azimuth, d.elevation);
            const double lateral = std::cos (reference::Radians (d.elevation)) * std::sin (reference::Radians (d.azimuth));
            const double angle = std::asin (lateral);
            // Woodworth's formula for the delay around a spherical head, radius / speed of sound *
            // (angle + sin angle), converted to samples at 48 kHz. At azimuth 45 and elevation 0
            // this is 12.24 * (0.785 + 0.707), or about 18.3 samples, and the tolerance below
            // accepts lags from 14 to 22.
            const double itd = 0.0875 / 343.0 * (angle + std::sin (angle)) * 48000.0;
            const auto where = "order " + std::to_string (order) + " azimuth " + std::to_string (d.azimuth);

            EXPECT_GT (LevelDifferenceDb (left), 1.0) << where;
            EXPECT_NEAR (LevelDifferenceDb (left), -LevelDifferenceDb (right), 0.5) << where << " mirrored";
            EXPECT_EQ (TimeDifference (left), -TimeDifference (right)) << where << " mirrored";
            EXPECT_GT (TimeDifference (left), 0) << where;
            // Only order 3 is held to the model's values. Orders 1 and 2 need just the right side
            // and the mirror symmetry.
            if (order == 3)
            {
                EXPECT_NEAR (LevelDifferenceDb (left), 12.0 * lateral, 4.0) << where;
                // Virtual loudspeakers spread a plane wave over their neighbours, whose delays are shorter.
                EXPECT_NEAR (TimeDifference (left), itd, 0.2 * itd + 1.0) << where;
            }
        }
    }
}

TEST (PersonalFilterBuilder, OnsetsGivenAsDelaysBuildTheSameCues)
{
    const auto inResponses = Build ("analytic_48k.sofa", 3);
    const auto asDelays = Build ("analytic_delays.sofa", 3);
    ASSERT_TRUE (inResponses && asDelays);
    // 315 degrees puts the source on the right, so cues with the opposite sign are compared too.
    for (const double azimuth : { 90.0, 45.0, 315.0 })
    {
        const auto a = Decode (*inResponses, 3, azimuth, 0);
        const auto b = Decode (*asDelays, 3, azimuth, 0);
        // The comparison is of cues and not of samples, so the two sets may differ in length or in
        // where the response starts.
        EXPECT_NEAR (LevelDifferenceDb (a), LevelDifferenceDb (b), 1.5) << azimuth;
        EXPECT_NEAR (TimeDifference (a), TimeDifference (b), 2) << azimuth;
    }
}
} // namespace spatial
