// The output limiter's recursive low-passes on pairs, and their designs.
#pragma once

#include "limiter/PairBlock.h"

#include <span>

namespace spatial
{
/** First-order low-pass: y = a0·x + a1·x1 + b1·y1. Made as a pass-through. */
struct LimiterOnePole
{
    double a0 = 1.0, a1 = 0.0, b1 = 0.0;
    Pair x1 {}, y1 {};

    void Process (std::span<Pair> block) noexcept;
    void ClearState() noexcept;
};

/** Second-order low-pass, direct form I: y = b0·x + b1·x1 + b2·x2 + c1·y1 + c2·y2 (c1, c2 the negated
    denominator coefficients; a0 is always 1). Made as a pass-through. */
struct Bessel2LowPass
{
    Pair x1 {}, x2 {}, y1 {}, y2 {};
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a0 = 1.0, c1 = 0.0, c2 = 0.0;

    Pair ProcessSample (Pair x) noexcept;
    void Process (std::span<Pair> block) noexcept;
    /** As Process, except that an input below the previous output is passed at once (instant attack). */
    void ProcessInstantAttack (std::span<Pair> block) noexcept;
    /** The state of a constant input of 1.0 run for ever; zero when the filter has no finite steady state. */
    void SetUnitySteadyState() noexcept;
};

/** Third-order low-pass, direct form I: y = b0·x + b1·x1 + b2·x2 + b3·x3 + c1·y1 + c2·y2 + c3·y3. Made with
    every coefficient 0 (it passes nothing until designed). */
struct Bessel3LowPass
{
    Pair x1 {}, x2 {}, x3 {}, y1 {}, y2 {}, y3 {};
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, b3 = 0.0, a0 = 1.0, c1 = 0.0, c2 = 0.0, c3 = 0.0;

    void Process (std::span<Pair> block) noexcept;
    void ClearState() noexcept;
    /** The state of a constant input of 1.0 run for ever. */
    void SetUnitySteadyState() noexcept;
};

/** The designs take a frequency x as a fraction of the rate the filter runs at and replace the coefficients,
    leaving the state as it is. From x = 0.5 up (infinity included) each design is a pass-through. */

/** Prewarped bilinear transform of a first-order low-pass at x. */
void DesignOnePole (LimiterOnePole& filter, double x) noexcept;
/** Prewarped bilinear transform of the second-order Bessel prototype 3 / (s² + 3s + 3), not normalised to its
    -3 dB point. */
void DesignBessel2 (Bessel2LowPass& filter, double x) noexcept;
/** Bilinear transform of the third-order Bessel prototype 15 / (s³ + 6s² + 15s + 15), -3 dB at x. */
void DesignBessel3 (Bessel3LowPass& filter, double x) noexcept;
} // namespace spatial
