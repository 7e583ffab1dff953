/*
 * Checks the index, factorial and normalisation helpers and the Legendre generator that spherical
 * harmonics are built from. Expected values are fixed numbers or the closed forms of
 * ShReference.h, so results are compared with something computed another way. The generator tests
 * cover both of its flags: whether odd orders are negated and whether negative orders are stored.
 */
#include "renderer/ambisonics/LegendreGenerator.h"
#include "renderer/ambisonics/ShMaths.h"

#include "ShReference.h"

#include <gtest/gtest.h>

namespace spatial
{
namespace
{
TEST (ShMaths, ChannelIndexAndCountTables)
{
    // Channel k = n² + n + m, so with n = FloorSqrt(k) the order is k − n² − n: channel 5 has n =
    // 2 and m = 5 − 4 − 2 = −1.
    const std::vector<int> orders { 0, -1, 0, 1, -2, -1, 0, 1, 2, -3 };
    for (std::size_t k = 0; k < orders.size(); ++k)
        EXPECT_EQ (AcnToOrder (k), orders[k]) << "channel " << k;
    for (int n = 0; n <= 5; ++n)
        for (int m = -n; m <= n; ++m)
        {
            const int k = AcnIndex (n, m);
            EXPECT_EQ (FloorSqrt (static_cast<std::size_t> (k)), n);
            EXPECT_EQ (AcnToOrder (static_cast<std::size_t> (k)), m);
        }
    EXPECT_EQ (GetAmbisonicChannelCount (0), 1u);
    EXPECT_EQ (GetAmbisonicChannelCount (1), 4u);
    EXPECT_EQ (GetAmbisonicChannelCount (2), 9u);
    EXPECT_EQ (GetAmbisonicChannelCount (3), 16u);
    EXPECT_EQ (GetDegreeChannelCount (0), 1u);
    EXPECT_EQ (GetDegreeChannelCount (3), 7u);
}

TEST (ShMaths, PerfectSquares)
{
    for (std::size_t k : { 1u, 4u, 9u, 16u, 1024u })
        EXPECT_TRUE (IsPerfectSquare (k)) << k;
    // 0 is not counted as a perfect square here, although 0 x 0 = 0.
    for (std::size_t k : { 0u, 2u, 3u, 8u, 15u, 17u })
        EXPECT_FALSE (IsPerfectSquare (k)) << k;
}

TEST (ShMaths, FactorialsPowersAndNormalisation)
{
    EXPECT_EQ (Factorial (-1), 0.0f);
    EXPECT_EQ (Factorial (0), 1.0f);
    EXPECT_EQ (Factorial (6), 720.0f);
    EXPECT_EQ (DoubleFactorial (-1), 0.0f);
    EXPECT_EQ (DoubleFactorial (0), 1.0f);
    EXPECT_EQ (DoubleFactorial (5), 15.0f);
    EXPECT_EQ (DoubleFactorial (6), 48.0f);
    EXPECT_EQ (KroneckerDelta (2, 2), 1.0f);
    EXPECT_EQ (KroneckerDelta (2, -2), 0.0f);
    EXPECT_EQ (IntegerPower (3, 0), 1);
    EXPECT_EQ (IntegerPower (-2, 5), -32);
    EXPECT_EQ (IntegerPower (2, 30), 1 << 30);
    EXPECT_FLOAT_EQ (Sn3dNormalisation (1, 1), 1.0f);
    // √(2 x 0! / 4!) = √(1/12) = 0.288675.
    EXPECT_FLOAT_EQ (Sn3dNormalisation (2, 2), 0.28867513f);
    for (int n = 0; n <= 3; ++n)
        for (int m = -n; m <= n; ++m)
        {
            const int a = std::abs (m);
            const double expected = std::sqrt ((m == 0 ? 1.0 : 2.0) * reference::FactorialOf (n - a) / reference::FactorialOf (n + a));
            EXPECT_NEAR (Sn3dNormalisation (n, m), expected, 1e-7) << n << ", " << m;
        }
}

TEST (ShMaths, AzimuthTermUsesCosineForNonNegativeAndSineForNegativeOrders)
{
    EXPECT_FLOAT_EQ (ApplyAzimuthTerm (2.0f, 2, 0.3f), 2.0f * std::cos (0.6f));
    EXPECT_FLOAT_EQ (ApplyAzimuthTerm (2.0f, -3, 0.3f), 2.0f * std::sin (0.9f));
    EXPECT_FLOAT_EQ (ApplyAzimuthTerm (2.0f, 0, 0.3f), 2.0f);
}

TEST (LegendreGenerator, ValuesAtOneHalfWithAndWithoutThePhase)
{
    const LegendreGenerator dropped (2, false, false);
    ASSERT_EQ (dropped.GetValueCount(), 6u);
    // The sequence is P(0,0), P(1,0), P(1,1), P(2,0), P(2,1), P(2,2). At x = 0.5 the root √(1 −
    // x²) is 0.8660, so P(2,1) = 3 x 0.5 x 0.8660 = 1.2990 and P(2,2) = 3 x 0.75 = 2.25.
    const std::vector<float> expected { 1.0f, 0.5f, 0.8660254f, -0.125f, 1.2990381f, 2.25f };
    const auto values = dropped.Generate (0.5f);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR (values[i], expected[i], 1e-6f) << "index " << i;

    const auto kept = LegendreGenerator (2, true, false).Generate (0.5f);
    // The phase is a factor (−1)^m, so the m = 1 values at indices 2 and 4 change sign and the m =
    // 2 value at index 5 does not.
    EXPECT_NEAR (kept[2], -0.8660254f, 1e-6f);
    EXPECT_NEAR (kept[4], -1.2990381f, 1e-6f);
    EXPECT_NEAR (kept[5], 2.25f, 1e-6f);
}

TEST (LegendreGenerator, EveryValueMatchesTheClosedFormsAcrossTheRange)
{
    const LegendreGenerator generator (3, false, false);
    // 0.125 is exact in binary, so the loop meets x = 1 exactly and includes both ends.
    for (double x = -1.0; x <= 1.0; x += 0.125)
    {
        const auto values = generator.Generate (static_cast<float> (x));
        for (int l = 0; l <= 3; ++l)
            for (int m = 0; m <= l; ++m)
                ASSERT_NEAR (values[generator.GetIndex (l, m)], reference::Legendre (l, m, x), 2e-5)
                    << "P(" << l << ", " << m << ") at " << x;
    }
}

TEST (LegendreGenerator, NegativeOrdersFollowTheFactorialRatio)
{
    const LegendreGenerator generator (3, true, true);
    EXPECT_EQ (generator.GetValueCount(), 16u);
    // With negative orders stored the layout is l² + l + m, here 4 + 2 − 1 = 5, and degrees 0 to 3
    // need 4² = 16 values.
    EXPECT_EQ (generator.GetIndex (2, -1), 5u);
    const float x = 0.3f;
    const auto values = generator.Generate (x);
    for (int l = 1; l <= 3; ++l)
        for (int m = 1; m <= l; ++m)
        {
            // With the phase kept: P(l, -m) = (-1)^m (l - m)! / (l + m)! P(l, m).
            const double sign = m % 2 == 0 ? 1.0 : -1.0;
            const double expected = sign * reference::FactorialOf (l - m) / reference::FactorialOf (l + m)
                                    * values[generator.GetIndex (l, m)];
            EXPECT_NEAR (values[generator.GetIndex (l, -m)], expected, 1e-6) << l << ", " << -m;
        }
}
} // namespace
} // namespace spatial
