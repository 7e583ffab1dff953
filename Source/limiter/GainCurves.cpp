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
    const double level = eLow + eMid + eHigh;
    if (gain == 1.0 || level == 0.0)
        return { 1.0, 1.0, 1.0 };
    const double wLow = std::max (eLow / level, 0.01);
    const double wMid = std::max (eMid / level, 0.01);
    const double wHigh = std::max (eHigh / level, 0.01);
    const double total = aLow + aMid + aHigh;
    const double target = total * gain;

    // Newton's method on F(u) = sum of a / (1 + u·w) − target; sums run mid, low, high.
    double u = (1.0 - gain) * total / (wMid * aMid + wLow * aLow + wHigh * aHigh);
    for (int step = 0; step < 10; ++step)
    {
        const double qMid = 1.0 + u * wMid, qLow = 1.0 + u * wLow, qHigh = 1.0 + u * wHigh;
        const double f = aMid / qMid + aLow / qLow + aHigh / qHigh - target;
        const double slope = -(aMid * wMid / (qMid * qMid) + aLow * wLow / (qLow * qLow) + aHigh * wHigh / (qHigh * qHigh));
        const double delta = f / slope;
        u -= delta;
        if (std::fabs (delta) < 1e-8)
            break;
    }
    if (u < 0.0)
        return { 1.0, 1.0, 1.0 };
    return { 1.0 / (1.0 + u * wLow), 1.0 / (1.0 + u * wMid), 1.0 / (1.0 + u * wHigh) };
}
} // namespace spatial
