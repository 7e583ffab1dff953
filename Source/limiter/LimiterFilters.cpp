/*
 * Designs and runs the recursive low-passes that smooth gains, two channels at a time. The design
 * functions take a frequency as a fraction of the sample rate and set coefficients with unity gain
 * at 0 Hz. They leave the stored samples alone, so the signal history carries on through a
 * redesign. The block methods work in place and keep past inputs and outputs from one block to the
 * next.
 */
#include "limiter/LimiterFilters.h"

#include <cmath>
#include <numbers>

namespace spatial
{
void LimiterOnePole::Process (std::span<Pair> block) noexcept
{
    for (Pair& sample : block)
    {
        const Pair x = sample;
        const Pair y = a0 * x + a1 * x1 + b1 * y1;
        x1 = x;
        y1 = y;
        sample = y;
    }
}

void LimiterOnePole::ClearState() noexcept
{
    x1 = y1 = Pair {};
}

Pair Bessel2LowPass::ProcessSample (Pair x) noexcept
{
    const Pair y = b0 * x + b1 * x1 + b2 * x2 + c1 * y1 + c2 * y2;
    // The older sample moves first; the other order would lose it.
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

void Bessel2LowPass::Process (std::span<Pair> block) noexcept
{
    for (Pair& sample : block)
        sample = ProcessSample (sample);
}

void Bessel2LowPass::ProcessInstantAttack (std::span<Pair> block) noexcept
{
    for (Pair& sample : block)
    {
        const Pair x = sample;
        const Pair filtered = b0 * x + b1 * x1 + b2 * x2 + c1 * y1 + c2 * y2;
        // A falling input is taken as it is, and since y1 then stores that value, the recursion
        // rises from there. The channels choose separately, so a drop in one leaves the other
        // filtered.
        const Pair y = PerChannel ([&] (int c) { return x.value[c] < y1.value[c] ? x.value[c] : filtered.value[c]; });
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        sample = y;
    }
}

void Bessel2LowPass::SetUnitySteadyState() noexcept
{
    const double denominator = 1.0 - c1 - c2;
    // When x is so small that its cosine rounds to 1, DesignBessel2 gives b0 = b1 = b2 = 0 and c1
    // + c2 reaches 1; the quotient below would be 0 / 0.
    if (denominator == 0.0)
    {
        x1 = x2 = y1 = y2 = Pair {};
        return;
    }
    x1 = x2 = Pair::Both (1.0);
    // This is the output that a constant input of 1 settles on, so a stream of ones starts without
    // a transient.
    y1 = y2 = Pair::Both ((b0 + b1 + b2) / denominator);
}

void Bessel3LowPass::Process (std::span<Pair> block) noexcept
{
    for (Pair& sample : block)
    {
        const Pair x = sample;
        const Pair y = b0 * x + b1 * x1 + b2 * x2 + b3 * x3 + c1 * y1 + c2 * y2 + c3 * y3;
        x3 = x2;
        x2 = x1;
        x1 = x;
        y3 = y2;
        y2 = y1;
        y1 = y;
        sample = y;
    }
}

void Bessel3LowPass::ClearState() noexcept
{
    x1 = x2 = x3 = y1 = y2 = y3 = Pair {};
}

void Bessel3LowPass::SetUnitySteadyState() noexcept
{
    x1 = x2 = x3 = Pair::Both (1.0);
    y1 = y2 = y3 = Pair::Both ((b0 + b1 + b2 + b3) / (1.0 - c1 - c2 - c3));
}

void DesignOnePole (LimiterOnePole& filter, double x) noexcept
{
    // From half the sample rate on the tangent is past its pole, so the filter passes its input
    // unchanged. Below that, x has to be above 0 for inverseT to be finite.
    if (x >= 0.5)
    {
        filter.a0 = 1.0;
        filter.a1 = 0.0;
        filter.b1 = 0.0;
        return;
    }
    const double inverseT = 1.0 / std::tan (std::numbers::pi * x);
    filter.a0 = filter.a1 = 1.0 / (1.0 + inverseT);
    // x = 0.25 gives inverseT = 1, hence a0 = a1 = 0.5 and b1 = 0: the mean of two neighbouring
    // samples.
    filter.b1 = -(1.0 - inverseT) / (1.0 + inverseT);
}

void DesignBessel2 (Bessel2LowPass& filter, double x) noexcept
{
    filter.a0 = 1.0;
    if (x >= 0.5)
    {
        filter.b0 = 1.0;
        filter.b1 = filter.b2 = filter.c1 = filter.c2 = 0.0;
        return;
    }
    const double w = 2.0 * std::numbers::pi * x;
    const double h = std::cos (w);
    const double l = 4.0 - 2.0 * h;
    const double m = 3.0 * std::sin (w);
    // The bilinear transform of 3 / (s² + 3s + 3), multiplied through by 1 - cos w so that no
    // tangent is needed. The b terms sum to 12 (1 - h) / (l + m) and so does 1 - c1 - c2, which
    // makes the gain at 0 Hz 1.
    filter.b0 = 3.0 * (1.0 - h) / (l + m);
    filter.b1 = 2.0 * filter.b0;
    filter.b2 = filter.b0;
    filter.c1 = -(4.0 - 8.0 * h) / (l + m);
    filter.c2 = -(l - m) / (l + m);
}

void DesignBessel3 (Bessel3LowPass& filter, double x) noexcept
{
    filter.a0 = 1.0;
    if (x >= 0.5)
    {
        filter.b0 = 1.0;
        filter.b1 = filter.b2 = filter.b3 = filter.c1 = filter.c2 = filter.c3 = 0.0;
        return;
    }
    // The factor moves the prototype's -3 dB point to x.
    const double k = 1.7556723686812092 / std::tan (std::numbers::pi * x);
    const double k2 = k * k;
    const double k3 = k2 * k;
    // d is the Bessel polynomial s³ + 6s² + 15s + 15 at s = k. The b terms sum to 120 / d and so
    // does 1 - c1 - c2 - c3, again a gain of 1 at 0 Hz.
    const double d = k3 + 6.0 * k2 + 15.0 * k + 15.0;
    filter.b0 = filter.b3 = 15.0 / d;
    filter.b1 = filter.b2 = 45.0 / d;
    filter.c1 = (3.0 * k3 + 6.0 * k2 - 15.0 * k - 45.0) / d;
    filter.c2 = (-3.0 * k3 + 6.0 * k2 + 15.0 * k - 45.0) / d;
    filter.c3 = (k3 - 6.0 * k2 + 15.0 * k - 15.0) / d;
}
} // namespace spatial
