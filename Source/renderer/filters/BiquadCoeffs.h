#pragma once

#include <array>

namespace spatial
{
/** Coefficients of one second-order section: a = (a0, a1, a2), the denominator (feedback) side, and
    b = (b0, b1, b2), the numerator (feed-forward) side. The default passes the signal unchanged.
    Plain value type. */
struct BiquadCoeffs
{
    std::array<float, 3> a { 1.0f, 0.0f, 0.0f };
    std::array<float, 3> b { 1.0f, 0.0f, 0.0f };

    BiquadCoeffs() noexcept = default;
    BiquadCoeffs (float a0, float a1, float a2, float b0, float b1, float b2) noexcept
        : a { a0, a1, a2 }, b { b0, b1, b2 }
    {
    }
};
} // namespace spatial
