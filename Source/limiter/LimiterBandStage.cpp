/*
 * Moves gains and audio through one limiter stage, and smooths a reduction given in decibels.
 * DesignTimes turns a time scale and a rate into lengths and coefficients; Hold or Delay then
 * works in place on a block. Both advance the same audio delay, whereas the hold window moves in
 * Hold alone and the gain delay in Delay alone.
 */
#include "limiter/LimiterBandStage.h"

#include <cmath>
#include <limits>

namespace spatial
{
namespace
{
// Lengths come from products of settings and rates; those that do not fit saturate instead of wrapping.
std::uint32_t CeilToLength (double samples) noexcept
{
    const double length = std::ceil (samples);
    // The negated comparison sends NaN to 0 as well.
    if (! (length > 0.0))
        return 0;
    if (length >= static_cast<double> (std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t> (length);
}
} // namespace

Pair LimiterLookAhead::Push (Pair gain) noexcept
{
    return smoother.ProcessSample (window.Push (gain));
}

void LimiterBandStage::DesignTimes (double timeScale, double coreRate)
{
    const double seconds = timeScale * 0.0001344;
    // At t = 1 and 48000 Hz the product is 6.4512, so f = 7 and, with 30.24 before rounding up, g
    // = 31.
    const std::uint32_t f = CeilToLength (seconds * coreRate);
    // 4.6875 plus one unit in the last place; the product is formed in this order.
    const std::uint32_t g = CeilToLength (seconds * 4.687500000000001 * coreRate);
    if (g != lookAhead.window.leafCount)
        lookAhead.window.Create (g);
    lookAhead.audioDelay.Resize (f, 0.0);
    lookAhead.gainDelay.Resize (f, 1.0);
    lookAhead.lookAhead = f;
    // √3 · 0.2777…: the smoother settles within the look-ahead.
    DesignBessel2 (lookAhead.smoother, 0.4811252243246881 / f);
    DesignBessel2 (fastAttack, 1.0 / (timeScale * 0.0054975) / coreRate);
}

void LimiterBandStage::Reset() noexcept
{
    lookAhead.window.Fill (1.0);
    lookAhead.audioDelay.Fill (0.0);
    lookAhead.gainDelay.Fill (1.0);
    lookAhead.smoother.SetUnitySteadyState();
    fastAttack.SetUnitySteadyState();
}

void LimiterBandStage::Hold (std::span<Pair> gains, std::span<Pair> audio) noexcept
{
    for (Pair& gain : gains)
        gain = lookAhead.Push (gain);
    fastAttack.ProcessInstantAttack (gains);
    lookAhead.audioDelay.Process (audio.data(), audio.data(), audio.size());
}

void LimiterBandStage::Delay (std::span<Pair> gains, std::span<Pair> audio) noexcept
{
    lookAhead.gainDelay.Process (gains.data(), gains.data(), gains.size());
    lookAhead.audioDelay.Process (audio.data(), audio.data(), audio.size());
}

void ReleaseSmoother::Process (std::span<Pair> decibels) noexcept
{
    preSmoothing.Process (decibels);
    for (Pair& sample : decibels)
    {
        const Pair x = sample;
        const Pair filtered = release.a0 * x + release.a1 * release.x1 + release.b1 * release.y1;
        // The comparison is with the last output, in decibels: after -6 dB an input of -10 dB
        // passes at once, while a later 0 dB is approached through the filter. y1 keeps the chosen
        // value, so the release starts from the depth reached.
        const Pair y = PerChannel ([&] (int c) {
            return x.value[c] < release.y1.value[c] ? x.value[c] : filtered.value[c];
        });
        release.x1 = x;
        release.y1 = y;
        sample = PerChannel ([&] (int c) { return DecibelsToGain (y.value[c]); });
    }
}

void ReleaseSmoother::ClearState() noexcept
{
    // The state is in decibels, so zeros stand for a gain of 1.
    release.ClearState();
    preSmoothing.ClearState();
}
} // namespace spatial
