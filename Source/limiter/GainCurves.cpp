/*
 * Turns levels into limiter gains and shares one reduction between three bands. KneeGain gives the
 * static gain for a level, SoftMinGain joins a new gain with a smoothed one, and
 * DistributeBandGains solves for three band gains that together meet a wideband target. Its scalar
 * form calls the pair form and that one the block form, so the sharing is computed in a single
 * place.
 */
#include "limiter/GainCurves.h"

#include <algorithm>
#include <cmath>

namespace spatial
{
double DecibelsToGain (double decibels) noexcept
{
    static const double factor = std::log (10.0) * 0.05;
    return std::exp (decibels * factor);
}

double GainToDecibels (double gain) noexcept
{
    static const double factor = 20.0 / std::log (10.0);
    return std::log (gain) * factor;
}

double MinusThreeDecibels() noexcept
{
    static const double g3 = DecibelsToGain (-3.0);
    return g3;
}

void KneeCurve::SetKneeRatio (double k) noexcept
{
    kneeRatio = k;
    kneeStart = ceiling * k;
    kneeEnd = (2.0 - k) * ceiling;
    halfWidth = (kneeEnd - kneeStart) / 2.0;
}

double KneeGain (const KneeCurve& curve, double level) noexcept
{
    const double magnitude = std::fabs (level);
    if (curve.kneeStart > magnitude)
        return 1.0;
    // Without width the knee is a corner: a level on it is at the ceiling already (and d below would be 0 / 0).
    if (magnitude > curve.kneeEnd || curve.halfWidth == 0.0)
        return curve.ceiling / magnitude;
    // The start takes the sign of the level. The polynomial has even powers of d alone, so y is
    // odd in the level and the gain y / level even.
    const double s = level > 0.0 ? curve.kneeStart : -curve.kneeStart;
    const double d = (level - s) / curve.halfWidth;
    const double d2 = d * d;
    const double d4 = d2 * d2;
    const double d6 = d4 * d2;
    const double d8 = d4 * d4;
    const double d10 = d8 * d2;
    const double polynomial =
        1.0 - 0.173828125 * d4 + 0.07080078125 * d6 - 0.0115966796875 * d8 + 0.000701904296875 * d10;
    // d runs from 0 at the knee start to 2 at its end, where the polynomial is 0.5 and y is s +
    // halfWidth, the ceiling. With k = 0.5, level 1.5 gives y = 1 and gain 2/3, the same as
    // ceiling / magnitude.
    const double y = polynomial * d * curve.halfWidth + s;
    return y / level;
}

double SoftMinGain (double smoothed, double gain) noexcept
{
    const double g3 = MinusThreeDecibels();
    const double m = std::min (gain, smoothed);
    // f is m limited to the range from g3 to 1; the two gains blend while their ratio r lies
    // between f and 2 - f.
    double f = 0.0;
    if (m >= 1.0)
        f = 1.0;
    else if (m <= g3)
        f = g3;
    else
        f = (m - g3) / (1.0 - g3) * (1.0 - g3) + g3;
    const double r = smoothed / gain;
    if (f >= r)
        return smoothed;
    if (r >= 2.0 - f)
        return gain;
    // Both borders join without a jump: r = f gives smoothed, r = 2 - f gives gain. With f = 1 one
    // of the returns above is taken, so f - 1 is not 0 here. Two equal gains of 0.5 give f =
    // 0.708, r = 1 and a result of about 0.4635.
    return ((r + f) * (r + f) * 0.25 - r) / (f - 1.0) * gain;
}

BandGains DistributeBandGains (double aLow, double aMid, double aHigh, double gain, double eLow, double eMid,
                               double eHigh) noexcept
{
    const BandGainPairs gains = DistributeBandGains (Pair::Both (aLow), Pair::Both (aMid), Pair::Both (aHigh),
                                                     Pair::Both (gain), Pair::Both (eLow), Pair::Both (eMid),
                                                     Pair::Both (eHigh));
    return { gains.low.value[0], gains.mid.value[0], gains.high.value[0] };
}

BandGainPairs DistributeBandGains (Pair aLow, Pair aMid, Pair aHigh, Pair gain, Pair eLow, Pair eMid,
                                   Pair eHigh) noexcept
{
    BandGainPairs gains;
    DistributeBandGains ({ { &aLow, &aMid, &aHigh }, &gain, { &eLow, &eMid, &eHigh }, { &gains.low, &gains.mid, &gains.high }, 1 });
    return gains;
}

void DistributeBandGains (const BandGainBlock& block) noexcept
{
    const PairLanes one { 1.0, 1.0 };
    const PairLanes floor { 0.01, 0.01 };
    PairLanes u[kLimiterChunkFrames], wLow[kLimiterChunkFrames], wMid[kLimiterChunkFrames],
        wHigh[kLimiterChunkFrames], target[kLimiterChunkFrames];
    bool reducing[kLimiterChunkFrames][2], iterating[kLimiterChunkFrames][2];

    for (std::size_t i = 0; i < block.count; ++i)
    {
        const PairLanes a0 = block.magnitude[0][i].value, a1 = block.magnitude[1][i].value,
                        a2 = block.magnitude[2][i].value, gain = block.gain[i].value;
        // A lane with level 0 gets 0 / 0 as its shares below; its reducing flag keeps it out of
        // the iteration and gives it gain 1 at the end.
        const PairLanes level = block.level[0][i].value + block.level[1][i].value + block.level[2][i].value;
        for (int c = 0; c < 2; ++c)
            reducing[i][c] = iterating[i][c] = ! (gain[c] == 1.0 || level[c] == 0.0);
        const PairLanes shareLow = block.level[0][i].value / level, shareMid = block.level[1][i].value / level,
                        shareHigh = block.level[2][i].value / level;
        wLow[i] = shareLow < floor ? floor : shareLow;
        wMid[i] = shareMid < floor ? floor : shareMid;
        wHigh[i] = shareHigh < floor ? floor : shareHigh;
        const PairLanes total = a0 + a1 + a2;
        target[i] = total * gain;
        // This start is the Newton step from u = 0. With magnitude 2 and level in the low band
        // alone and gain 0.5, u starts at 0.5, moves to 0.875 and closes in on 1, where 2 / (1 +
        // 1) meets the target of 1.
        u[i] = (one - gain) * total / (wMid[i] * a1 + wLow[i] * a0 + wHigh[i] * a2);
    }

    // Newton's method on F(u) = sum of a / (1 + u·w) − target, sums in the order mid, low, high. A channel stops
    // once its step is below 1e-8, every one after at most 10 steps.
    bool anyIterating = true;
    for (int step = 0; step < 10 && anyIterating; ++step)
    {
        anyIterating = false;
        for (std::size_t i = 0; i < block.count; ++i)
        {
            if (! iterating[i][0] && ! iterating[i][1])
                continue;
            const PairLanes a0 = block.magnitude[0][i].value, a1 = block.magnitude[1][i].value,
                            a2 = block.magnitude[2][i].value;
            const PairLanes rMid = one / (one + u[i] * wMid[i]), rLow = one / (one + u[i] * wLow[i]),
                            rHigh = one / (one + u[i] * wHigh[i]);
            const PairLanes f = a1 * rMid + a0 * rLow + a2 * rHigh - target[i];
            const PairLanes slope =
                -(a1 * wMid[i] * rMid * rMid + a0 * wLow[i] * rLow * rLow + a2 * wHigh[i] * rHigh * rHigh);
            const PairLanes delta = f / slope;
            // The step is computed for both lanes but applied per channel, so a settled channel
            // keeps its u while the other goes on.
            for (int c = 0; c < 2; ++c)
                if (iterating[i][c])
                {
                    u[i][c] -= delta[c];
                    iterating[i][c] = ! (std::fabs (delta[c]) < 1e-8);
                    anyIterating = anyIterating || iterating[i][c];
                }
        }
    }

    for (std::size_t i = 0; i < block.count; ++i)
        for (int c = 0; c < 2; ++c)
        {
            // A negative u, as a gain above 1 produces, would raise the bands; they get 1 instead.
            const bool reduced = reducing[i][c] && ! (u[i][c] < 0.0);
            block.result[0][i].value[c] = reduced ? 1.0 / (1.0 + u[i][c] * wLow[i][c]) : 1.0;
            block.result[1][i].value[c] = reduced ? 1.0 / (1.0 + u[i][c] * wMid[i][c]) : 1.0;
            block.result[2][i].value[c] = reduced ? 1.0 / (1.0 + u[i][c] * wHigh[i][c]) : 1.0;
        }
}
} // namespace spatial
