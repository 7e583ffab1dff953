// The headphone-EQ table: lookup, the quoted taps, sums and levels, the sharing groups, and every property that
// each of the 152 responses must show, checked on the stored single-precision taps in double precision.
#include "ResponseReference.h"
#include "TessaryHpeq/HpeqIrTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

using namespace tessary::test;

namespace
{
// Highest id with a response. Ids start at 1; id 0 is the "None" row of the headset list and
// yields the unit impulse, which is why the list has 153 rows and this is 152.
constexpr int kIds = 152;

// Parses straight to the nearest float, independent of locale and without a detour through double
// that could round twice. The error code is not looked at: text that does not parse gives 0, and a
// leading plus sign is not accepted.
float Decimal(const char* text)
{
    float value = 0.0f;
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

// Stricter than comparing floats: 0.0 and -0.0 count as different. The size test comes first so
// that memcmp never reads past the shorter vector.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Adds in double to keep single-precision rounding out of the result. The sum of the taps is also
// the gain at 0 Hz.
double Sum(const std::vector<float>& taps)
{
    double sum = 0.0;
    for (float t : taps)
        sum += t;
    return sum;
}

// Every id's taps, read once.
const std::map<int, std::vector<float>>& Table()
{
    // The lambda runs once, on the first call, and later calls return the same map. References
    // into it therefore stay valid across tests.
    static const std::map<int, std::vector<float>> table = [] {
        std::map<int, std::vector<float>> t;
        // Id 0 is not stored, so at(0) would throw instead of giving the impulse.
        for (int id = 1; id <= kIds; ++id)
            t[id] = spatial::LookupHpeqIr(id);
        return t;
    }();
    return table;
}

// Ids that share one response. Each id may appear in one group only, and the first entry stands
// for the group in DistinctIds. The 19 groups hold 29 ids beyond their first ones, which leaves
// 152 - 29 = 123 distinct responses; the tests rely on that number.
const std::vector<std::vector<int>> kGroups = {{4, 5}, {10, 11}, {25, 26}, {28, 29}, {33, 34}, {46, 47, 48},
    {49, 50, 51}, {59, 60}, {62, 63}, {65, 66}, {67, 68, 69, 70}, {77, 78, 79}, {89, 90, 91, 92}, {93, 94, 95, 96},
    {107, 108}, {117, 118}, {130, 131, 134}, {140, 141}, {145, 146}};

// The first id of each distinct response.
std::vector<int> DistinctIds()
{
    // Collects the ids that repeat an earlier one. For {46, 47, 48} that is 47 and 48, so 46 stays
    // in the result. A group must not be empty, since its second position is taken
    // unconditionally.
    std::set<int> later;
    for (const auto& group : kGroups)
        later.insert(group.begin() + 1, group.end());
    std::vector<int> ids;
    for (int id = 1; id <= kIds; ++id)
        if (!later.count(id))
            ids.push_back(id);
    return ids;
}

// Reference values for one id. Taps are kept as decimal text so that they can be parsed to the
// exact float and compared by bits, while sums and levels are compared after rounding to the
// quoted digits.
struct Quoted
{
    int id;
    // Taps from index 0 on; the length may differ between entries, as the check runs over whatever
    // is given.
    std::vector<const char*> head;
    // Tap 255, or null when it is not quoted.
    const char* last;
    double sum;
    // Number of decimals in the quoted sum, to which the computed sum is rounded before the
    // comparison.
    int sumDecimals;
    std::array<double, 9> levels;  // 0, fs/1536, fs/384, fs/48, fs/12, fs/6, fs/3, 5fs/12, fs/2 (NaN: not quoted)
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Fractions of the sampling rate, in the same order as the levels of a quoted entry; the two
// arrays are matched by index. At 48 kHz, 1/1536 would be 31.25 Hz and 1/48 would be 1 kHz.
constexpr std::array<double, 9> kQuotedFrequencies = {0.0, 1.0 / 1536, 1.0 / 384, 1.0 / 48, 1.0 / 12, 1.0 / 6,
    1.0 / 3, 5.0 / 12, 0.5};

// The sum and the first level of an entry must agree. For id 57, 20 log10(1.152749) is 1.2347,
// quoted as 1.23 dB.
const std::vector<Quoted> kQuoted = {
    {57, {"1.31752", "0.19128066", "-0.26562616", "0.28716332", "-0.26145828", "0.053903915", "-0.082156524",
             "0.017361643", "0.015210751", "0.010171281", "0.035221692", "-0.0029799456", "0.0035997436",
             "-0.015786601", "-0.014607492", "-0.014522719"},
        "-0.00093258143", 1.152749, 6, {1.23, 1.46, 2.27, 2.43, 3.39, 2.47, 4.39, 4.02, -13.32}},
    {116, {"0.9723646", "0.4265971", "-0.16942409", "0.07380747", "-0.16260873", "0.007752704", "-0.050475705",
              "0.0037789182", "0.008054996", "-0.00081822067", "0.010532942", "-0.007987558", "-0.0017948734",
              "-0.0050639263", "8.4058825e-05", "0.0031785425"},
        "0.00021192268", 1.118225, 6, {0.97, 0.93, 1.03, 0.58, 2.62, 2.08, 0.09, -0.95, -19.33}},
    {113, {"1.3443918", "0.50870955", "-0.27139112", "0.06101874", "-0.3472369", "-0.048488628", "-0.022721555",
              "0.13385648", "0.11193091", "0.0149247", "-0.031267002", "-0.06507249", "-0.026009377",
              "-0.0028850741", "0.015605849", "0.016424924"},
        "-6.242217e-05", 1.569330, 6, {3.91, 3.81, 2.70, 3.01, 4.45, 5.60, 3.24, 2.35, -15.78}},
    {102, {"1.4876223", "0.09308045", "-0.40076864", "0.39933997", "-0.14935128", "0.16183072", "-0.07953155",
              "-0.0031613589", "-0.038567472", "-0.061695814", "-0.030935569", "-0.060290277", "-0.03278189",
              "-0.0395331", "-0.027861025", "-0.024366027"},
        "-0.0020447508", 0.872116, 6, {-1.19, -0.18, 2.88, 4.01, 2.05, 3.43, 5.82, 5.36, -11.92}},
    {150, {"0.6872913", "0.22519672", "-0.0993079", "0.18087769", "-0.012310918", "0.09541435", "0.01740001",
              "0.043975245", "0.038596608", "0.032216642", "0.044866204", "0.03328596", "0.03937387",
              "0.033882707", "0.03326181", "0.03020911"},
        "-0.0012394484", 0.958098, 6, {-0.37, 1.01, 5.72, 0.11, -2.17, -2.72, -2.12, -3.04, -20.98}},
    {1, {"1.3393666", "0.23769607", "-0.20265542"}, nullptr, 1.31996, 5,
        {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN}},
    {152, {"1.209189", "0.32687798", "-0.2394873"}, nullptr, 1.26835, 5,
        {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN}},
};

// Exact test for 1 followed by zeros. The size is checked first, so an empty vector is rejected
// before tap 0 is read. The sign test is needed because -0.0 compares equal to 0.0.
bool IsUnitImpulse(const std::vector<float>& taps)
{
    if (taps.size() != spatial::kHpeqIrSize || taps[0] != 1.0f)
        return false;
    return std::all_of(taps.begin() + 1, taps.end(), [](float t) { return t == 0.0f && !std::signbit(t); });
}
}  // namespace

TEST(HpeqLookup, IdsWithoutResponseGiveTheUnitImpulse)
{
    // Zero, negative ids, the first ids past the end and both int limits all have to fall back to
    // the impulse.
    for (int id : {0, -1, INT_MIN, 153, 154, 1000, INT_MAX})
        EXPECT_TRUE(IsUnitImpulse(spatial::LookupHpeqIr(id))) << "id " << id;
    EXPECT_TRUE(IsUnitImpulse(spatial::MakeHpeqUnitImpulse()));
}

TEST(HpeqLookup, EveryIdHasItsOwnFullLengthResponse)
{
    for (int id = 1; id <= kIds; ++id)
    {
        const auto taps = spatial::LookupHpeqIr(id);
        ASSERT_EQ(taps.size(), spatial::kHpeqIrSize) << "id " << id;
        // A missing table entry would show up as the fallback impulse. Whether two ids share a
        // response is left to the sharing test.
        EXPECT_FALSE(IsUnitImpulse(taps)) << "id " << id;
    }
}

TEST(HpeqLookup, CallsReturnEqualIndependentVectors)
{
    auto first = spatial::LookupHpeqIr(42);
    const auto second = spatial::LookupHpeqIr(42);
    EXPECT_TRUE(SameBits(first, second));
    // Writes into one returned vector; a later lookup must still give the old taps, so a caller
    // may modify what it receives.
    first[0] = 123.0f;
    first[200] = -5.0f;
    EXPECT_TRUE(SameBits(spatial::LookupHpeqIr(42), second));
}

TEST(HpeqTable, QuotedTapsAreExact)
{
    for (const Quoted& q : kQuoted)
    {
        const auto& taps = Table().at(q.id);
        // Bit patterns are compared so that a difference in the last place fails, as does a wrong
        // sign on zero.
        for (std::size_t n = 0; n < q.head.size(); ++n)
            EXPECT_EQ(std::bit_cast<std::uint32_t>(taps[n]), std::bit_cast<std::uint32_t>(Decimal(q.head[n])))
                << "id " << q.id << " tap " << n;
        if (q.last)
        {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(taps[255]), std::bit_cast<std::uint32_t>(Decimal(q.last)))
                << "id " << q.id << " tap 255";
        }
    }
}

TEST(HpeqTable, QuotedSumsAndLevelsHoldToTheirDigits)
{
    for (const Quoted& q : kQuoted)
    {
        const auto taps = ToDouble(Table().at(q.id));
        // Rounding happens first, so the quoted digits must match in full. The comparison then
        // only tolerates the few last-place units that the rounding arithmetic may leave.
        EXPECT_DOUBLE_EQ(Rounded(Sum(Table().at(q.id)), q.sumDecimals), q.sum) << "id " << q.id;
        // NaN marks a level that is not quoted. It must be skipped with isnan, because NaN equals
        // nothing, itself included.
        for (std::size_t i = 0; i < kQuotedFrequencies.size(); ++i)
            if (!std::isnan(q.levels[i]))
            {
                EXPECT_DOUBLE_EQ(Rounded(LevelDb(taps, kQuotedFrequencies[i]), 2), q.levels[i])
                    << "id " << q.id << " at " << kQuotedFrequencies[i] << " fs";
            }
    }
}

TEST(HpeqTable, SharingGroupsAreBitIdenticalAndEveryOtherResponseIsDistinct)
{
    for (const auto& group : kGroups)
        for (int id : group)
            EXPECT_TRUE(SameBits(Table().at(id), Table().at(group.front()))) << "ids " << group.front() << ", " << id;
    const std::vector<int> distinct = DistinctIds();
    // Asserts the size on which the median index 61 further down also depends.
    ASSERT_EQ(distinct.size(), 123u);
    // Visits each unordered pair once, 123 * 122 / 2 = 7503 comparisons.
    for (std::size_t a = 0; a < distinct.size(); ++a)
        for (std::size_t b = a + 1; b < distinct.size(); ++b)
            EXPECT_FALSE(SameBits(Table().at(distinct[a]), Table().at(distinct[b])))
                << "ids " << distinct[a] << " and " << distinct[b];
    // 130, 131 and 134 share a response; 132 and 133 between them do not.
    EXPECT_FALSE(SameBits(Table().at(132), Table().at(130)));
    EXPECT_FALSE(SameBits(Table().at(133), Table().at(130)));
}

TEST(HpeqTable, CloseResponsesStaySeparate)
{
    // Pairs that could be mistaken for duplicates and merged into a group; they must remain
    // separate.
    for (auto [a, b] : {std::pair{103, 104}, std::pair{53, 57}, std::pair{123, 124}})
        EXPECT_FALSE(SameBits(Table().at(a), Table().at(b))) << a << " and " << b;
    // Shows how close 103 and 104 are: no tap differs by more than 0.024, yet the vectors are not
    // bit-identical.
    double largest = 0.0;
    for (std::size_t n = 0; n < spatial::kHpeqIrSize; ++n)
        largest = std::max(largest, std::fabs(double(Table().at(103)[n]) - Table().at(104)[n]));
    EXPECT_LE(largest, 0.024);
}

TEST(HpeqTable, EveryResponseIsMinimumPhase)
{
    // 32768 points around the circle, far more than there are taps, so the phase is followed in
    // small steps.
    constexpr std::size_t points = 1u << 15;
    for (int id : DistinctIds())
    {
        const auto taps = ToDouble(Table().at(id));
        bool resolved = false;
        // A causal finite response whose curve does not wind around the origin has no zeros
        // outside the unit circle, which makes it minimum phase. The flag starts false and must
        // come back true, so a zero count alone is not enough to pass.
        EXPECT_EQ(WindingNumber(taps, points, resolved), 0) << "id " << id;
        EXPECT_TRUE(resolved) << "id " << id;
        // The minimum-phase response of the same magnitude is the response itself.
        const auto rebuilt = MinimumPhaseFromMagnitude(taps, points);
        double error = 0.0;
        for (std::size_t n = 0; n < taps.size(); ++n)
            error = std::max(error, std::fabs(rebuilt[n] - taps[n]));
        // The tolerance scales with tap 0: for a first tap of 1.3 the largest deviation allowed is
        // 0.00013.
        EXPECT_LT(error, 1e-4 * taps[0]) << "id " << id;
    }
}

TEST(HpeqTable, FirstTapIsPositiveLargestAndFollowedByAlternatingSigns)
{
    std::vector<double> firstTaps;
    for (int id = 1; id <= kIds; ++id)
    {
        const auto& taps = Table().at(id);
        EXPECT_GT(taps[0], 0.0f) << "id " << id;
        for (std::size_t n = 1; n < taps.size(); ++n)
            EXPECT_LT(std::fabs(taps[n]), taps[0]) << "id " << id << " tap " << n;
        EXPECT_GT(taps[1], 0.0f) << "id " << id;
        EXPECT_LT(taps[2], 0.0f) << "id " << id;
        EXPECT_GT(taps[3], 0.0f) << "id " << id;
        EXPECT_LT(taps[4], 0.0f) << "id " << id;
        // The limits go through Decimal to become the same floats as the stored extremes. Written
        // as double literals they could lie slightly inside the extreme tap and make an inclusive
        // comparison fail.
        EXPECT_GE(taps[0], Decimal("0.6872913")) << "id " << id;
        EXPECT_LE(taps[0], Decimal("1.4995035")) << "id " << id;
        firstTaps.push_back(taps[0]);
    }
    EXPECT_EQ(Table().at(150)[0], Decimal("0.6872913"));
    EXPECT_EQ(Table().at(17)[0], Decimal("1.4995035"));
    std::vector<double> distinctFirst;
    // Takes one value per distinct response, so that a group of four does not weigh four times in
    // the median.
    for (int id : DistinctIds())
        distinctFirst.push_back(Table().at(id)[0]);
    // With 123 values the median is index 61, with 61 on either side. Only that position is
    // certain to be in sorted place afterwards, so no other index may be read as a rank.
    std::nth_element(distinctFirst.begin(), distinctFirst.begin() + 61, distinctFirst.end());
    // "About 1.30": the median of the 123 distinct responses.
    EXPECT_NEAR(distinctFirst[61], 1.30, 0.02);
    std::printf("median tap 0: %.4f\n", distinctFirst[61]);
}

TEST(HpeqTable, TapsAreNormalNumbersInTheStatedRange)
{
    std::size_t negative = 0;
    std::size_t total = 0;
    for (int id = 1; id <= kIds; ++id)
    {
        const auto& taps = Table().at(id);
        for (std::size_t n = 0; n < taps.size(); ++n)
        {
            // Rules out zeros, subnormals, infinities and NaN in one test.
            EXPECT_EQ(std::fpclassify(taps[n]), FP_NORMAL) << "id " << id << " tap " << n;
            // Tap 0 is left out because it is at least 0.6872913, above the upper limit that holds
            // for the rest.
            if (n > 0)
            {
                EXPECT_GE(taps[n], Decimal("-0.485338")) << "id " << id << " tap " << n;
                EXPECT_LE(taps[n], Decimal("0.530628")) << "id " << id << " tap " << n;
            }
            negative += taps[n] < 0.0f ? 1 : 0;
            ++total;
        }
    }
    // Allows a negative share from about 0.617 to 0.717, counted over all ids, shared responses
    // included.
    EXPECT_NEAR(double(negative) / double(total), 2.0 / 3.0, 0.05);
}

TEST(HpeqTable, EnergySitsInTheFirstTaps)
{
    for (int id = 1; id <= kIds; ++id)
    {
        const auto& taps = Table().at(id);
        double total = 0.0;
        double first8 = 0.0;
        double first32 = 0.0;
        for (std::size_t n = 0; n < taps.size(); ++n)
        {
            // The cast makes the product double, so small squares are not rounded to float before
            // they are added.
            const double e = double(taps[n]) * taps[n];
            total += e;
            first8 += n < 8 ? e : 0.0;
            first32 += n < 32 ? e : 0.0;
        }
        // Both limits are shares of the total energy: at most 3.12 percent may lie from tap 8 on,
        // and at most 0.59 percent from tap 32 on.
        EXPECT_GE(first8 / total, 0.9688) << "id " << id;
        EXPECT_GE(first32 / total, 0.9941) << "id " << id;
    }
}

TEST(HpeqTable, LastTapLevelsRelativeToTapZero)
{
    // Level of tap 255 against tap 0 in dB; the absolute value is needed because the last tap may
    // be negative. For id 102, 0.0020447508 / 1.4876223 gives about -57.2 dB, which counts as
    // above -60; id 57 gives about -63.0 and does not.
    auto lastDb = [](int id) {
        const auto& taps = Table().at(id);
        return 20.0 * std::log10(std::fabs(double(taps[255]) / taps[0]));
    };
    int above60 = 0;
    for (int id : DistinctIds())
    {
        EXPECT_LE(Rounded(lastDb(id), 1), -53.8) << "id " << id;
        EXPECT_GE(Rounded(lastDb(id), 1), -91.4) << "id " << id;
        // Uses the unrounded level, so a value just below -60 is not counted through rounding.
        above60 += lastDb(id) > -60.0 ? 1 : 0;
    }
    // Ids 98 and 145 reach the two limits tested in the loop, so those limits cannot be tightened.
    EXPECT_DOUBLE_EQ(Rounded(lastDb(98), 1), -53.8);
    EXPECT_DOUBLE_EQ(Rounded(lastDb(145), 1), -91.4);
    EXPECT_EQ(above60, 25);
}

TEST(HpeqTable, GainAtZeroHertz)
{
    // Ids whose response attenuates at 0 Hz. The loop runs over all ids, so every member of a
    // sharing group has to be listed, as 89 to 92 are.
    const std::set<int> belowOne = {6, 18, 21, 58, 89, 90, 91, 92, 100, 102, 103, 104, 120, 135, 140, 141, 150};
    for (int id = 1; id <= kIds; ++id)
    {
        const double sum = Sum(Table().at(id));
        EXPECT_GE(Rounded(sum, 5), 0.10989) << "id " << id;
        EXPECT_LE(Rounded(sum, 5), 1.71046) << "id " << id;
        // Checks both directions: a listed id must be below 1, and an id not listed must not be.
        EXPECT_EQ(sum < 1.0, belowOne.count(id) == 1) << "id " << id << " sum " << sum;
    }
    EXPECT_DOUBLE_EQ(Rounded(Sum(Table().at(6)), 5), 0.10989);
    EXPECT_DOUBLE_EQ(Rounded(Sum(Table().at(137)), 5), 1.71046);
}

TEST(HpeqTable, BandLevelsAndTheLargestBoost)
{
    constexpr std::size_t points = 1u << 15;
    double peak = -1e9;
    double peakFrequency = 0.0;
    int peakId = 0;
    for (int id : DistinctIds())
    {
        const auto spectrum = DenseResponse(ToDouble(Table().at(id)), points);
        // Bin k lies at k / 32768 of the sampling rate. The band therefore starts at bin 33
        // (32.768 rounded up) and ends at 13107, the last one not above 0.40 fs.
        for (std::size_t k = static_cast<std::size_t>(std::ceil(0.001 * points)); k <= 0.40 * points; ++k)
        {
            const double db = 20.0 * std::log10(std::abs(spectrum[k]));
            EXPECT_GE(Rounded(db, 1), -2.9) << "id " << id << " at " << double(k) / points << " fs";
            // The limit applies to the level rounded to one decimal, which is why the peak of 7.73
            // dB asserted below still passes.
            EXPECT_LE(Rounded(db, 1), 7.7) << "id " << id << " at " << double(k) / points << " fs";
            if (db > peak)
            {
                peak = db;
                peakFrequency = double(k) / points;
                peakId = id;
            }
        }
    }
    EXPECT_EQ(peakId, 113);
    EXPECT_DOUBLE_EQ(Rounded(peak, 2), 7.73);
    EXPECT_DOUBLE_EQ(Rounded(peakFrequency, 3), 0.133);
}

TEST(HpeqTable, CommonTopRollOff)
{
    for (int id : DistinctIds())
    {
        const auto taps = ToDouble(Table().at(id));
        // The drops are measured from each response's own level at 0.40 fs, so its overall gain
        // cancels out. Only the level at half the sampling rate is also checked in absolute terms.
        const double base = LevelDb(taps, 0.40);
        EXPECT_GE(Rounded(base - LevelDb(taps, 0.443), 2), 2.65) << "id " << id;
        EXPECT_LE(Rounded(base - LevelDb(taps, 0.443), 2), 3.29) << "id " << id;
        EXPECT_GE(Rounded(base - LevelDb(taps, 0.476), 2), 9.64) << "id " << id;
        EXPECT_LE(Rounded(base - LevelDb(taps, 0.476), 2), 10.42) << "id " << id;
        EXPECT_GE(Rounded(base - LevelDb(taps, 0.5), 1), 16.9) << "id " << id;
        EXPECT_LE(Rounded(base - LevelDb(taps, 0.5), 1), 19.4) << "id " << id;
        EXPECT_GE(Rounded(LevelDb(taps, 0.5), 1), -21.0) << "id " << id;
        EXPECT_LE(Rounded(LevelDb(taps, 0.5), 1), -11.0) << "id " << id;
    }
}

TEST(HpeqTable, MeanLowestAndHighestLevelPerFrequency)
{
    // Expected statistics over the distinct responses at one frequency, given as a fraction of the
    // sampling rate. Levels are in dB, and each extreme names the id that produces it.
    struct Row
    {
        double f, mean, lowest;
        int lowestId;
        double highest;
        int highestId;
    };
    // The first row reads: at fs/1536 the mean is 1.46 dB, id 6 is lowest at -5.12 and id 137
    // highest at 4.41. Entries must agree with the quoted levels where both exist, such as -20.98
    // for id 150 at fs/2.
    const std::vector<Row> rows = {{1.0 / 1536, 1.46, -5.12, 6, 4.41, 137}, {1.0 / 768, 2.01, -0.66, 89, 3.79, 55},
        {1.0 / 384, 2.45, 0.08, 93, 5.72, 150}, {1.0 / 192, 1.96, -2.69, 124, 5.19, 150},
        {1.0 / 96, 2.62, 0.03, 124, 5.47, 62}, {1.0 / 48, 2.87, 0.11, 150, 5.24, 62},
        {1.0 / 24, 3.23, -1.78, 150, 6.01, 80}, {1.0 / 12, 2.84, -2.20, 106, 6.41, 115},
        {1.0 / 6, 2.36, -2.72, 150, 5.60, 113}, {1.0 / 3, 3.74, -2.12, 150, 5.82, 102},
        {5.0 / 12, 3.07, -3.04, 150, 5.80, 45}, {0.5, -14.57, -20.98, 150, -10.98, 45}};
    const std::vector<int> ids = DistinctIds();
    for (const Row& row : rows)
    {
        double total = 0.0;
        std::pair<double, int> lowest{1e9, 0};
        std::pair<double, int> highest{-1e9, 0};
        for (int id : ids)
        {
            const double db = LevelDb(ToDouble(Table().at(id)), row.f);
            total += db;
            // Pairs compare by level first, so the id travels along with the extreme it belongs
            // to. The start values lie far outside any level here and are replaced by the first
            // response.
            lowest = std::min(lowest, std::pair{db, id});
            highest = std::max(highest, std::pair{db, id});
        }
        // This is the mean of the dB values, not the dB value of a mean gain.
        EXPECT_DOUBLE_EQ(Rounded(total / double(ids.size()), 2), row.mean) << "at " << row.f << " fs";
        EXPECT_DOUBLE_EQ(Rounded(lowest.first, 2), row.lowest) << "at " << row.f << " fs";
        EXPECT_EQ(lowest.second, row.lowestId) << "at " << row.f << " fs";
        EXPECT_DOUBLE_EQ(Rounded(highest.first, 2), row.highest) << "at " << row.f << " fs";
        EXPECT_EQ(highest.second, row.highestId) << "at " << row.f << " fs";
    }
}

TEST(HpeqTable, TapsNeedingNineDigits)
{
    int nine = 0;
    for (int id = 1; id <= kIds; ++id)
        for (float t : Table().at(id))
            nine += ShortestDigits(t) >= 9 ? 1 : 0;
    // Counted over all 152 ids, so a tap in a shared response counts once for every id that uses
    // it.
    EXPECT_EQ(nine, 159);
}

// The family compared over fs/480 to fs/3 on a log-spaced grid, by the RMS of the dB difference.
TEST(HpeqTable, TellingResponsesAndFamilySpread)
{
    constexpr int points = 64;
    const std::vector<int> ids = DistinctIds();
    std::vector<std::vector<double>> curves;
    for (int id : ids)
    {
        const auto taps = ToDouble(Table().at(id));
        std::vector<double> levels;
        // Logarithmic grid: k = 0 gives 1/480 and k = 63 gives 160/480 = 1/3, each step about 8.4
        // percent above the last. Every octave thus weighs the same in the RMS.
        for (int k = 0; k < points; ++k)
            levels.push_back(LevelDb(taps, std::exp(std::log(1.0 / 480) + std::log(160.0) * k / (points - 1))));
        curves.push_back(levels);
    }
    // Distance between two curves in dB. Both must have the same number of points, as the length
    // is taken from the first.
    auto rms = [](const std::vector<double>& a, const std::vector<double>& b) {
        double sum = 0.0;
        for (std::size_t k = 0; k < a.size(); ++k)
            sum += (a[k] - b[k]) * (a[k] - b[k]);
        return std::sqrt(sum / double(a.size()));
    };
    // Position of an id in the distinct list. Pass only the first id of a group: 5, which shares
    // with 4, is not in the list and would give an index past the end.
    auto index = [&](int id) { return std::size_t(std::find(ids.begin(), ids.end(), id) - ids.begin()); };
    std::vector<double> mean(points, 0.0);
    for (const auto& c : curves)
        for (int k = 0; k < points; ++k)
            mean[k] += c[k] / double(curves.size());
    // A flat 0 dB curve; the distance to it measures how much a response changes the sound at all.
    const std::vector<double> zero(points, 0.0);

    std::vector<double> pairs;
    std::vector<double> nearest(ids.size(), 1e9);
    std::vector<int> nearestId(ids.size(), 0);
    // Runs over ordered pairs because each response needs its nearest neighbour among all the
    // others. The distance is symmetric, so it is stored for the median only when a < b.
    for (std::size_t a = 0; a < ids.size(); ++a)
        for (std::size_t b = 0; b < ids.size(); ++b)
        {
            if (a == b)
                continue;
            const double d = rms(curves[a], curves[b]);
            if (a < b)
                pairs.push_back(d);
            // The strict comparison keeps the lower id if two neighbours are equally near.
            if (d < nearest[a])
            {
                nearest[a] = d;
                nearestId[a] = ids[b];
            }
        }
    std::vector<double> sortedPairs = pairs;
    std::sort(sortedPairs.begin(), sortedPairs.end());
    EXPECT_NEAR(sortedPairs[sortedPairs.size() / 2], 1.5, 0.1);
    std::vector<double> sortedNearest = nearest;
    std::sort(sortedNearest.begin(), sortedNearest.end());
    EXPECT_NEAR(sortedNearest[sortedNearest.size() / 2], 0.6, 0.1);
    // 150 stands apart most, 113 next.
    std::vector<std::pair<double, int>> isolation;
    // The distance comes first in the pair, so sorting ranks by isolation and keeps the id
    // attached.
    for (std::size_t a = 0; a < ids.size(); ++a)
        isolation.emplace_back(nearest[a], ids[a]);
    // Sorting through reverse iterators puts the largest distance at index 0.
    std::sort(isolation.rbegin(), isolation.rend());
    EXPECT_EQ(isolation[0].second, 150);
    EXPECT_NEAR(isolation[0].first, 3.4, 0.1);
    EXPECT_EQ(isolation[1].second, 113);
    EXPECT_NEAR(isolation[1].first, 1.3, 0.1);
    // The generic responses lie nearer each other than to any headset.
    EXPECT_TRUE(nearestId[index(102)] == 103 || nearestId[index(102)] == 104);
    // 103 and 104 are each other's nearest neighbour, in line with their small tap differences
    // above.
    EXPECT_EQ(nearestId[index(103)], 104);
    EXPECT_EQ(nearestId[index(104)], 103);
    for (int id : ids)
    {
        // Id 57 is the reference for the distance to the mean; compared with itself, the strict
        // test would fail.
        if (id == 57)
            continue;
        EXPECT_GT(rms(curves[index(id)], mean), rms(curves[index(57)], mean)) << "id " << id << " nearer the mean";
        if (id != 116)
        {
            // Id 116 is the flattest response in this band, so the others must lie further from 0
            // dB.
            EXPECT_GT(rms(curves[index(id)], zero), rms(curves[index(116)], zero)) << "id " << id << " flatter";
        }
    }
}
