/*
 * Checks the limiter's scalar gain maths against hand-worked values and against properties that
 * must hold over a range. Decibel conversion comes first, then the knee that turns a level into a
 * gain, the soft minimum that merges two gains, and the split of one reduction over three bands.
 * The functions are called directly with plain numbers, without a limiter or audio.
 */
#include "limiter/GainCurves.h"

#include <gtest/gtest.h>

#include <cmath>

namespace spatial
{
namespace
{
// Converts the knee width to the ratio the curve takes: 2 dB gives 10^(-0.1), about 0.794, and 0
// dB gives 1, a hard corner.
KneeCurve Knee (double kneeDb)
{
    KneeCurve knee;
    knee.SetKneeRatio (std::pow (10.0, -kneeDb / 20.0));
    return knee;
}

TEST (Decibels, ConversionsAreInverse)
{
    EXPECT_NEAR (DecibelsToGain (-6.0), 0.501187233627272, 1e-14);
    EXPECT_NEAR (DecibelsToGain (20.0), 10.0, 1e-12);
    EXPECT_EQ (DecibelsToGain (0.0), 1.0);
    EXPECT_NEAR (GainToDecibels (0.5), -6.020599913279624, 1e-12);
    EXPECT_EQ (GainToDecibels (1.0), 0.0);
    EXPECT_NEAR (MinusThreeDecibels(), std::pow (10.0, -3.0 / 20.0), 1e-15);
}

TEST (KneeGain, QuotedValuesOfATwoDecibelKnee)
{
    const KneeCurve knee = Knee (2.0);
    EXPECT_EQ (KneeGain (knee, 0.5), 1.0);
    // Above the knee the gain is ceiling / level, so 1 / 2.0 = 0.5 and the output stays on the
    // ceiling.
    EXPECT_NEAR (KneeGain (knee, 2.0), 0.5, 1e-15);
    EXPECT_EQ (KneeGain (knee, knee.kneeStart), 1.0);
    EXPECT_NEAR (KneeGain (knee, knee.kneeEnd), knee.ceiling / knee.kneeEnd, 1e-15);
    EXPECT_EQ (KneeGain (knee, 0.0), 1.0);
    // The sign of a sample must not matter. The levels lie below, around and above the ceiling of
    // 1.
    for (double level : { 0.3, 0.85, 0.95, 1.0, 1.1, 1.2, 3.0 })
        EXPECT_EQ (KneeGain (knee, -level), KneeGain (knee, level)) << level;
}

TEST (KneeGain, OutputLevelIsSmoothAcrossTheKnee)
{
    // The output level v · gain leaves the knee start with slope 1, meets the ceiling with slope 0, and never
    // rises more than 0.005 of the half width above the ceiling.
    const KneeCurve knee = Knee (2.0);
    auto out = [&] (double v) { return v * KneeGain (knee, v); };
    const double h = 1e-6;
    // Both slopes are one-sided differences taken from inside the knee, since the curve follows
    // another rule beyond either end.
    EXPECT_NEAR ((out (knee.kneeStart + h) - out (knee.kneeStart)) / h, 1.0, 1e-5);
    EXPECT_NEAR ((out (knee.kneeEnd) - out (knee.kneeEnd - h)) / h, 0.0, 1e-5);
    EXPECT_NEAR (out (knee.kneeEnd), knee.ceiling, 1e-15);
    for (double v = knee.kneeStart; v <= knee.kneeEnd; v += 0.001)
    {
        ASSERT_LE (out (v), knee.ceiling + 0.005 * knee.halfWidth) << v;
        ASSERT_GE (KneeGain (knee, v), KneeGain (knee, v + 0.001)) << "gain falls with level, " << v;
    }
}

TEST (KneeGain, HardKneeHoldsTheCeilingEvenExactlyOnIt)
{
    // With no width the curve is a corner: a level exactly on it must not divide 0 by 0.
    const KneeCurve knee = Knee (0.0);
    EXPECT_EQ (KneeGain (knee, 1.0), 1.0);
    EXPECT_EQ (KneeGain (knee, -1.0), 1.0);
    EXPECT_EQ (KneeGain (knee, 0.999), 1.0);
    EXPECT_NEAR (KneeGain (knee, 1.25), 0.8, 1e-15);
}

// With a gain of 1 or more on either side the result is the plain minimum. With both below 1 it
// dips under the minimum: 0.9 and 0.85 give 0.83822. Two equal gains are scaled by (g3 + 3) / 4,
// about 0.927.
TEST (SoftMinGain, QuotedExamples)
{
    const double g3 = std::pow (10.0, -3.0 / 20.0);
    struct Case
    {
        double smoothed, gain, expected, tolerance;
    };
    const Case cases[] = {
        { 0.9, 1.2, 0.9, 0.0 },    { 1.2, 0.9, 0.9, 0.0 },    { 1.0, 1.0, 1.0, 0.0 },
        { 2.0, 3.0, 2.0, 0.0 },    { 0.9, 0.85, 0.83822, 5e-6 }, { 0.6, 0.6, 0.6 * (g3 + 3.0) / 4.0, 1e-15 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR (SoftMinGain (c.smoothed, c.gain), c.expected, c.tolerance) << c.smoothed << ", " << c.gain;
    EXPECT_NEAR (SoftMinGain (0.6, 0.6), 0.5562, 5e-5);
}

TEST (DistributeBandGains, NoReductionOrNoLevelGivesUnity)
{
    const BandGains unity = DistributeBandGains (0.3, 0.4, 0.5, 1.0, 0.2, 0.2, 0.2);
    EXPECT_TRUE (unity.low == 1.0 && unity.mid == 1.0 && unity.high == 1.0);
    // A gain of 0.5 is asked for here, but with three zero levels there is nothing to share the
    // reduction by, so the bands stay at exactly 1.
    const BandGains silent = DistributeBandGains (0.3, 0.4, 0.5, 0.5, 0.0, 0.0, 0.0);
    EXPECT_TRUE (silent.low == 1.0 && silent.mid == 1.0 && silent.high == 1.0);
}

TEST (DistributeBandGains, MidBandAloneTakesTheWholeGain)
{
    for (double e : { 0.9, 0.5, 0.2 })
    {
        const BandGains g = DistributeBandGains (0.0, 0.8, 0.0, e, 0.0, 0.7, 0.0);
        EXPECT_NEAR (g.mid, e, 1e-8) << e;
    }
}

TEST (DistributeBandGains, BandSumMeetsTheTargetAndLouderBandsGiveMore)
{
    struct Case
    {
        double aLow, aMid, aHigh, e, eLow, eMid, eHigh;
    };
    const Case cases[] = {
        { 0.5, 0.4, 0.3, 0.7, 0.5, 0.2, 0.1 },
        { 0.1, 0.9, 0.2, 0.5, 0.1, 0.6, 0.3 },
        { 0.3, 0.3, 0.3, 0.9, 0.05, 0.05, 0.9 },
    };
    for (const Case& c : cases)
    {
        const BandGains g = DistributeBandGains (c.aLow, c.aMid, c.aHigh, c.e, c.eLow, c.eMid, c.eHigh);
        const double sum = c.aLow * g.low + c.aMid * g.mid + c.aHigh * g.high;
        EXPECT_NEAR (sum, c.e * (c.aLow + c.aMid + c.aHigh), 1e-8);
        const double shares[] = { c.eLow, c.eMid, c.eHigh }, gains[] = { g.low, g.mid, g.high };
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
            {
                // Equal levels, such as the two 0.05 in the last case, are left out because a
                // strict order cannot hold between them.
                if (shares[i] > shares[j])
                {
                    EXPECT_LT (gains[i], gains[j]) << "band " << i << " against band " << j;
                }
            }
    }
}

TEST (DistributeBandGains, MidDetectorCutShiftsTheReductionToLowAndHigh)
{
    // The limiter lowers the mid level by midDetectorCutDb before it reaches the weights.
    const double cut = std::pow (10.0, -6.0 / 20.0);
    const BandGains plain = DistributeBandGains (0.4, 0.4, 0.4, 0.6, 0.4, 0.4, 0.4);
    // Only the mid level is cut, not its amplitude, so the target sum stays 0.6 * 1.2 = 0.72. What
    // mid no longer gives up, low and high must.
    const BandGains withCut = DistributeBandGains (0.4, 0.4, 0.4, 0.6, 0.4, 0.4 * cut, 0.4);
    EXPECT_GT (withCut.mid, plain.mid);
    EXPECT_LT (withCut.low, plain.low);
    EXPECT_LT (withCut.high, plain.high);
}
} // namespace
} // namespace spatial
