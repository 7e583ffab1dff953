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
    const double s = level > 0.0 ? curve.kneeStart : -curve.kneeStart;
    const double d = (level - s) / curve.halfWidth;
    const double d2 = d * d;
    const double d4 = d2 * d2;
    const double d6 = d4 * d2;
    const double d8 = d4 * d4;
    const double d10 = d8 * d2;
    const double polynomial =
        1.0 - 0.173828125 * d4 + 0.07080078125 * d6 - 0.0115966796875 * d8 + 0.000701904296875 * d10;
    const double y = polynomial * d * curve.halfWidth + s;
    return y / level;
}

double SoftMinGain (double smoothed, double gain) noexcept
{
    const double g3 = MinusThreeDecibels();
    const double m = std::min (gain, smoothed);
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
    const PairLanes level = eLow.value + eMid.value + eHigh.value;
    bool reducing[2], iterating[2];
    for (int c = 0; c < 2; ++c)
        reducing[c] = iterating[c] = ! (gain.value[c] == 1.0 || level[c] == 0.0);
    if (! reducing[0] && ! reducing[1])
        return { Pair::Both (1.0), Pair::Both (1.0), Pair::Both (1.0) };

    const PairLanes floor { 0.01, 0.01 };
    const PairLanes shareLow = eLow.value / level, shareMid = eMid.value / level, shareHigh = eHigh.value / level;
    const PairLanes wLow = shareLow < floor ? floor : shareLow;
    const PairLanes wMid = shareMid < floor ? floor : shareMid;
    const PairLanes wHigh = shareHigh < floor ? floor : shareHigh;
    const PairLanes a0 = aLow.value, a1 = aMid.value, a2 = aHigh.value;
    const PairLanes total = a0 + a1 + a2;
    const PairLanes target = total * gain.value;
    const PairLanes one { 1.0, 1.0 };

    // Newton's method on F(u) = sum of a / (1 + u·w) − target, per channel; sums run mid, low, high. A channel
    // stops once its step is below 1e-8, both after at most 10 steps.
    PairLanes u = (one - gain.value) * total / (wMid * a1 + wLow * a0 + wHigh * a2);
    for (int step = 0; step < 10 && (iterating[0] || iterating[1]); ++step)
    {
        const PairLanes rMid = one / (one + u * wMid), rLow = one / (one + u * wLow), rHigh = one / (one + u * wHigh);
        const PairLanes f = a1 * rMid + a0 * rLow + a2 * rHigh - target;
        const PairLanes slope = -(a1 * wMid * rMid * rMid + a0 * wLow * rLow * rLow + a2 * wHigh * rHigh * rHigh);
        const PairLanes delta = f / slope;
        for (int c = 0; c < 2; ++c)
            if (iterating[c])
            {
                u[c] -= delta[c];
                iterating[c] = ! (std::fabs (delta[c]) < 1e-8);
            }
    }

    BandGainPairs gains { Pair::Both (1.0), Pair::Both (1.0), Pair::Both (1.0) };
    for (int c = 0; c < 2; ++c)
        if (reducing[c] && ! (u[c] < 0.0))
        {
            gains.low.value[c] = 1.0 / (1.0 + u[c] * wLow[c]);
            gains.mid.value[c] = 1.0 / (1.0 + u[c] * wMid[c]);
            gains.high.value[c] = 1.0 / (1.0 + u[c] * wHigh[c]);
        }
    return gains;
}
} // namespace spatial
