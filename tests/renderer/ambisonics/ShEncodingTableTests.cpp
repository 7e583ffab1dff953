/*
 * Checks an ambisonic encoding table against the closed-form harmonics of ShReference.h, and the
 * generated spread gains it multiplies in against quoted rows and shapes. Gains() turns degrees
 * into radians, queries a table and returns the channels, while CellMiddle() picks inputs whose
 * whole degree is beyond doubt. SpreadGain() reads single gains through GetSpreadGainIndex(), the
 * same lookup that the IndexFormulas test pins to fixed numbers. The tables are built inside the
 * tests, so no state passes between them.
 */
#include "renderer/ambisonics/ShEncodingTable.h"
#include "renderer/ambisonics/ShMaths.h"
#include "renderer/ambisonics/ShSpreadGainTable.h"

#include "AllocationCounter.h"
#include "ShReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace spatial
{
namespace
{
using reference::Radians;

std::vector<float> Gains (const ShEncodingTable& table, int order, float azimuthDegrees, float elevationDegrees,
                          float spread = 0.0f)
{
    std::vector<float> gains (GetAmbisonicChannelCount (order));
    table.GetCoefficients (order, SphericalDirection (static_cast<float> (Radians (azimuthDegrees)),
                                                      static_cast<float> (Radians (elevationDegrees))),
                           spread, gains);
    return gains;
}

// Whole degrees are truncated towards zero: the middle of a one-degree cell selects that degree.
float CellMiddle (int degree)
{
    // Half a degree of margin keeps rounding in the float radians from tipping into the next cell:
    // 30 becomes 30.5 and −30 becomes −30.5, which truncate back to 30 and −30.
    return static_cast<float> (degree) + (degree < 0 ? -0.5f : 0.5f);
}

TEST (ShEncodingTable, GetCoefficientsEqualsDirectSn3dAtEveryDegreeOfTheSphere)
{
    const ShEncodingTable table (3);
    for (int order = 1; order <= 3; ++order)
    {
        std::vector<float> gains (GetAmbisonicChannelCount (order));
        // Order 3 alone makes 360 x 181 x 16 = 1,042,560 comparisons, so only the largest error
        // and its place are kept and one expectation reports them.
        double worst = 0.0;
        std::string where;
        for (int azimuth = -179; azimuth <= 180; ++azimuth) // 180.5° lies beyond π and counts as −180°
            for (int elevation = -90; elevation <= 90; ++elevation)
            {
                // The poles go in exactly, because 90.5° would lie past the end of the elevation
                // range.
                const float elevationInput = std::abs (elevation) == 90 ? static_cast<float> (elevation)
                                                                         : CellMiddle (elevation);
                table.GetCoefficients (order, SphericalDirection (static_cast<float> (Radians (CellMiddle (azimuth))),
                                                                  static_cast<float> (Radians (elevationInput))),
                                       0.0f, gains);
                for (int n = 0; n <= order; ++n)
                    for (int m = -n; m <= n; ++m)
                    {
                        const double expected = reference::Sn3d (n, m, Radians (azimuth), Radians (elevation));
                        const double error = std::fabs (gains[static_cast<std::size_t> (AcnIndex (n, m))] - expected);
                        if (error > worst)
                        {
                            worst = error;
                            where = "azimuth " + std::to_string (azimuth) + ", elevation " + std::to_string (elevation)
                                    + ", channel " + std::to_string (AcnIndex (n, m));
                        }
                    }
            }
        EXPECT_LT (worst, 2e-5) << "order " << order << ", worst at " << where;
    }
}

TEST (ShEncodingTable, AzimuthsFromPiToTwoPiCountAsNegative)
{
    const ShEncodingTable table (3);
    for (int azimuth = 180; azimuth < 360; azimuth += 7)
    {
        // The whole degree is taken before the turn is subtracted: 187.5° gives 187, then 187 −
        // 360 = −173. Wrapping first would give −172.5° and truncate to −172, one degree off and
        // far outside the tolerance.
        const auto gains = Gains (table, 3, CellMiddle (azimuth), 20.5f);
        const auto expected = reference::Encoding (3, Radians (azimuth - 360), Radians (20));
        for (std::size_t k = 0; k < expected.size(); ++k)
            ASSERT_NEAR (gains[k], expected[k], 2e-5) << "azimuth " << azimuth << ", channel " << k;
    }
}

TEST (ShEncodingTable, FirstOrderGainsOfTheMainDirections)
{
    const ShEncodingTable table (1);
    struct Case
    {
        float azimuth, elevation;
        std::vector<float> gains;
    };
    // Channels 1 to 3 are sin(azimuth)·cos(elevation), sin(elevation) and
    // cos(azimuth)·cos(elevation). The ±90° and 180° inputs sit on cell edges, so landing on 89 or
    // 179 would leave about 0.017 in a channel that must be 0. The 0.9° input must read as 0°,
    // since its own sine, about 0.0157, would exceed the tolerance.
    const std::vector<Case> cases {
        { 90.0f, 0.0f, { 1, 1, 0, 0 } },   { -90.0f, 0.0f, { 1, -1, 0, 0 } }, { 180.0f, 0.0f, { 1, 0, 0, -1 } },
        { 0.0f, -90.0f, { 1, 0, -1, 0 } }, { 0.9f, 0.0f, { 1, 0, 0, 1 } },   { -0.5f, 0.0f, { 1, 0, 0, 1 } },
    };
    for (const Case& c : cases)
    {
        const auto gains = Gains (table, 1, c.azimuth, c.elevation);
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_NEAR (gains[k], c.gains[k], 1e-4f) << "azimuth " << c.azimuth << ", channel " << k;
    }
    // −0.5° truncates to 0°: no sign flip, so the sine channel stays exactly 0.
    EXPECT_EQ (Gains (table, 1, -0.5f, 0.0f)[1], 0.0f);
}

TEST (ShEncodingTable, IndexFormulas)
{
    EXPECT_EQ (GridTableIndex (0, 0, 0, 91, 15), 0u);
    // The third argument moves fastest, in steps of 1, the second in steps of 15 and the first in
    // steps of 91 x 15, so this is 4 + 2730 + 45 = 2779.
    EXPECT_EQ (GridTableIndex (2, 3, 4, 91, 15), 4u + 2u * 91u * 15u + 3u * 15u);
    EXPECT_EQ (SymmetryTableIndex (2, 5, 15), 35u);
    EXPECT_EQ (GetSpreadGainIndex (1, 54.0f), 1);
    // A row holds order + 1 gains and there is one row per whole degree of spread, so order 1's
    // last row starts at 1 + (360 − 54) x 2 = 613.
    EXPECT_EQ (GetSpreadGainIndex (1, 360.0f), 613);
    EXPECT_EQ (GetSpreadGainIndex (2, 40.9f), 615);
    EXPECT_EQ (GetSpreadGainIndex (3, 31.0f), 1578);
    EXPECT_EQ (GetSpreadGainIndex (3, 360.0f), 2894);
}

TEST (ShEncodingTable, SpreadAppliesTheRowOfItsDegreeFromTheOrdersMinimum)
{
    const ShEncodingTable table (3);
    const auto plain = Gains (table, 1, 30.5f, 10.5f);
    EXPECT_EQ (Gains (table, 1, 30.5f, 10.5f, 53.9f), plain);

    const auto spread = Gains (table, 1, 30.5f, 10.5f, 54.0f);
    EXPECT_NEAR (spread[0], 1.0019f, 2e-4f);
    for (std::size_t k = 1; k < 4; ++k)
        EXPECT_NEAR (spread[k], plain[k] * 0.998092f, 2e-4f);

    const auto order3 = Gains (table, 3, 30.5f, 10.5f, 90.0f);
    const auto row = &kShSpreadGains[static_cast<std::size_t> (GetSpreadGainIndex (3, 90.0f))];
    const auto plain3 = Gains (table, 3, 30.5f, 10.5f);
    // FloorSqrt turns a channel into its degree: 0 gives 0, 1 to 3 give 1, 4 to 8 give 2 and 9 to
    // 15 give 3. Exact equality requires the table to scale each channel by the same single float
    // product.
    for (std::size_t k = 0; k < 16; ++k)
        EXPECT_EQ (order3[k], plain3[k] * row[FloorSqrt (k)]) << "channel " << k;

    // Order 0 never spreads.
    EXPECT_EQ (Gains (table, 0, 10.0f, 0.0f, 360.0f), std::vector<float> { 1.0f });
}

TEST (ShEncodingTable, HostValuesOutsideTheTableAreClampedWrappedOrZeroed)
{
    const ShEncodingTable table (2);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    auto gains = [&] (int order, float azimuth, float elevation, float spread, std::size_t size) {
        std::vector<float> result (size, 7.0f);
        table.GetCoefficients (order, SphericalDirection (azimuth, elevation), spread, result);
        return result;
    };
    EXPECT_EQ (gains (2, 0.3f, 0.2f, 1e9f, 9), gains (2, 0.3f, 0.2f, 360.0f, 9));
    EXPECT_EQ (gains (2, 0.3f, 0.2f, -5.0f, 9), gains (2, 0.3f, 0.2f, 0.0f, 9));
    EXPECT_EQ (gains (2, 0.3f, 0.2f, nan, 9), gains (2, 0.3f, 0.2f, 0.0f, 9));
    EXPECT_EQ (gains (2, nan, nan, 0.0f, 9), gains (2, 0.0f, 0.0f, 0.0f, 9));
    EXPECT_EQ (gains (2, infinity, 0.0f, 0.0f, 9), gains (2, 0.0f, 0.0f, 0.0f, 9));
    EXPECT_EQ (gains (2, 0.5f, 3.0f, 0.0f, 9), gains (2, 0.5f, 1.5707964f, 0.0f, 9));
    // Whole turns must go before truncation here: 0.5 rad is 28.65°, and two turns less is
    // −691.35°. Truncating that first to −691 and adding 720 would select 29 instead of 28.
    EXPECT_EQ (gains (2, 0.5f - 4.0f * static_cast<float> (reference::kPi), 0.1f, 0.0f, 9),
               gains (2, 0.5f, 0.1f, 0.0f, 9));

    // An order above the table's gives the table's channels and zeros after them; a short vector is not overrun.
    const auto high = gains (5, 0.3f, 0.2f, 0.0f, 36);
    const auto full = gains (2, 0.3f, 0.2f, 0.0f, 9);
    for (std::size_t k = 0; k < 36; ++k)
        EXPECT_EQ (high[k], k < 9 ? full[k] : 0.0f) << "channel " << k;
    EXPECT_EQ (gains (-3, 0.3f, 0.2f, 0.0f, 1), std::vector<float> { 1.0f });
    const auto fullSpread = gains (2, 0.3f, 0.2f, 100.0f, 9);
    // The short vector still gets order 2's gains. Falling back to order 1 would show in channel
    // 0, as that order's degree 0 gain levels off near 1.414 while order 2's is already above 1.82
    // at 90°.
    EXPECT_EQ (gains (2, 0.3f, 0.2f, 100.0f, 3), std::vector<float> (fullSpread.begin(), fullSpread.begin() + 3));
}

// The spread-gain rows are generated data; every value and property quoted for them is checked here.
float SpreadGain (int order, int spread, int degree)
{
    // The gains of one row lie side by side by degree, so the degree is added to the row's start.
    // Callers keep the spread between the order's minimum and 360, and the degree between 0 and
    // the order.
    return kShSpreadGains[static_cast<std::size_t> (GetSpreadGainIndex (order, static_cast<float> (spread)) + degree)];
}

TEST (ShSpreadGainTable, LayoutAndOrderZero)
{
    // 361 is above the largest spread, 360, so no spread ever reaches order 0's minimum.
    EXPECT_EQ (kShMinimumSpread, (std::array<int, 4> { 361, 54, 40, 31 }));
    // Each start follows from the rows before it: order 1 has 307 rows of 2 gains, 1 + 614 = 615,
    // and order 2 has 321 rows of 3, 615 + 963 = 1578.
    EXPECT_EQ (kShSpreadFirstRow, (std::array<int, 4> { 0, 1, 615, 1578 }));
    EXPECT_EQ (kShSpreadGains[0], 1.0f);
    EXPECT_EQ (GetSpreadGainIndex (3, 360.0f) + 4, 2898);
}

TEST (ShSpreadGainTable, QuotedRowsAreMatched)
{
    struct Row
    {
        int order, spread;
        std::vector<float> gains;
    };
    const std::vector<Row> rows {
        { 1, 54, { 1.0019f, 0.998092f } },
        { 2, 40, { 1.01483f, 1.00465f, 0.970383f } },
        { 3, 31, { 1.00324f, 1.00216f, 0.999152f, 0.990038f } },
        { 1, 90, { 1.3567f, 0.397935f } },
        { 2, 90, { 1.82123f, 0.397711f, 0.0f } },
        { 3, 90, { 2.30066f, 0.452225f, 0.0f, 0.0f } },
        { 3, 60, { 1.82827f, 1.03997f, 0.0f, 0.0f } },
    };
    for (const Row& row : rows)
        for (int n = 0; n <= row.order; ++n)
            EXPECT_NEAR (SpreadGain (row.order, row.spread, n), row.gains[static_cast<std::size_t> (n)], 2e-4f)
                << "order " << row.order << ", spread " << row.spread << ", degree " << n;
}

TEST (ShSpreadGainTable, DegreeZeroRisesMonotonicallyToItsPlateau)
{
    struct Plateau
    {
        int order, from;
        float gain;
    };
    for (const Plateau p : { Plateau { 1, 185, 1.41378f }, Plateau { 2, 194, 1.89786f }, Plateau { 3, 200, 2.39747f } })
    {
        for (int s = kShMinimumSpread[static_cast<std::size_t> (p.order)]; s < 360; ++s)
            ASSERT_LE (SpreadGain (p.order, s, 0), SpreadGain (p.order, s + 1, 0)) << "order " << p.order << " at " << s;
        for (int s = p.from; s <= 360; ++s)
            ASSERT_NEAR (SpreadGain (p.order, s, 0), p.gain, 5e-6f) << "order " << p.order << " at " << s;
    }
}

TEST (ShSpreadGainTable, DegreeOneFallsTowardsZeroAfterItsPeak)
{
    struct Peak
    {
        int order, at;
        float gain;
    };
    // Order 1 peaks at 54, its very first row, so only the falling branch runs for it. Orders 2
    // and 3 rise up to 47 first.
    for (const Peak p : { Peak { 1, 54, 0.998092f }, Peak { 2, 47, 1.0364f }, Peak { 3, 47, 1.17846f } })
    {
        const int first = kShMinimumSpread[static_cast<std::size_t> (p.order)];
        for (int s = first; s < 360; ++s)
        {
            if (s < p.at)
                ASSERT_LE (SpreadGain (p.order, s, 1), SpreadGain (p.order, s + 1, 1)) << "order " << p.order << " at " << s;
            else
                ASSERT_GE (SpreadGain (p.order, s, 1), SpreadGain (p.order, s + 1, 1)) << "order " << p.order << " at " << s;
        }
        EXPECT_NEAR (SpreadGain (p.order, p.at, 1), p.gain, p.gain * 0.005f) << "order " << p.order;
        EXPECT_NEAR (SpreadGain (p.order, 360, 1), 1.2e-6f, 0.3e-6f) << "order " << p.order;
    }
}

TEST (ShSpreadGainTable, HigherDegreesFallMonotonicallyToExactlyZero)
{
    struct Zero
    {
        int order, degree, from;
    };
    for (const Zero z : { Zero { 2, 2, 54 }, Zero { 3, 2, 54 }, Zero { 3, 3, 40 } })
    {
        const int first = kShMinimumSpread[static_cast<std::size_t> (z.order)];
        for (int s = first; s < 360; ++s)
            ASSERT_GE (SpreadGain (z.order, s, z.degree), SpreadGain (z.order, s + 1, z.degree));
        // The row just before must still be positive, which pins the stated spread as the first
        // zero row and not merely a zero one.
        EXPECT_GT (SpreadGain (z.order, z.from - 1, z.degree), 0.0f) << "order " << z.order << ", degree " << z.degree;
        for (int s = z.from; s <= 360; ++s)
            ASSERT_EQ (SpreadGain (z.order, s, z.degree), 0.0f) << "order " << z.order << ", degree " << z.degree << " at " << s;
    }
}
TEST (ShEncodingTable, GetCoefficientsAllocatesNothing)
{
    const ShEncodingTable table (3);
    std::vector<float> gains (16);
    // The vector and table are built outside the counted call. The three spreads cover no
    // spreading, a row inside order 3's range and its last row.
    const std::size_t operations = tessary::test::CountHeapOperations ([&] {
        for (float spread : { 0.0f, 45.0f, 360.0f })
            table.GetCoefficients (3, SphericalDirection (2.0f, -0.4f), spread, gains);
    });
    EXPECT_EQ (operations, 0u);
}

} // namespace
} // namespace spatial
