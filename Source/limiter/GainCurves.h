// The output limiter's gain laws: decibel conversions, the soft-knee curve, the soft minimum of two gains and
// the spreading of one gain reduction over three bands.
#pragma once

#include "limiter/PairBlock.h"

namespace spatial
{
/** exp (dB · ln(10) · 0.05). */
double DecibelsToGain (double decibels) noexcept;
/** ln (gain) · 20 / ln(10); the limiter only ever passes gains above 0. */
double GainToDecibels (double gain) noexcept;

/** 10^(-3/20): the reduction at which SoftMinGain blends most widely, and the per-band margin of the three-band
    gain without smoothing. */
double MinusThreeDecibels() noexcept;

/** The soft-knee gain curve over levels normalised by the ceiling gain (so its ceiling is 1). Limiting starts
    at kneeStart = k × ceiling; from kneeEnd = (2 − k) × ceiling on, the output level is the ceiling. */
struct KneeCurve
{
    double ceiling = 1.0;
    double kneeRatio = 0.0;
    double kneeStart = 0.0;
    double kneeEnd = 0.0;
    double halfWidth = 0.0;

    /** Sets k (the knee's start as a fraction of the ceiling) and the three values derived from it. */
    void SetKneeRatio (double k) noexcept;
};

/** The gain the curve gives a level: 1 below the knee, ceiling / |level| above it, and in between a polynomial
    that leaves the knee start with slope 1 and meets the ceiling with slope 0. A knee of no width (k = 1) is a
    hard knee. Even in the level. */
double KneeGain (const KneeCurve& curve, double level) noexcept;

/** A smooth minimum of the smoothed gain and the new one: the plain minimum while neither reduces; the deeper
    the reduction (down to -3 dB), the wider the region where close gains blend to a value below both. */
double SoftMinGain (double smoothed, double gain) noexcept;

struct BandGains
{
    double low, mid, high;
};

/** Band gains that bring the sum of the band magnitudes (aLow + aMid + aHigh) down to that sum × the wideband
    gain, each band taking a share of the reduction that grows with its share of the smoothed level (eLow, eMid,
    eHigh, each at least 0; a band's weight is never below 0.01). All 1 when the gain is 1 or there is no level. */
BandGains DistributeBandGains (double aLow, double aMid, double aHigh, double gain, double eLow, double eMid,
                               double eHigh) noexcept;

struct BandGainPairs
{
    Pair low, mid, high;
};

/** The same for both channels at once, each with its own iteration. */
BandGainPairs DistributeBandGains (Pair aLow, Pair aMid, Pair aHigh, Pair gain, Pair eLow, Pair eMid,
                                   Pair eHigh) noexcept;

/** DistributeBandGains for `count` pairs (at most kLimiterChunkFrames), band arrays in the order low, mid,
    high. Every pair and channel iterates on its own; running them side by side lets their divisions overlap. */
struct BandGainBlock
{
    const Pair* magnitude[3];
    const Pair* gain;
    const Pair* level[3];
    Pair* result[3];
    std::size_t count;
};
void DistributeBandGains (const BandGainBlock& block) noexcept;

} // namespace spatial
