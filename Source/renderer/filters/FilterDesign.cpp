/*
 * Turns frequencies in Hz into filter coefficients: one feedback coefficient for a one-pole
 * smoother, and biquad sets for a crossover pair and a band-pass.
 */
#include "renderer/filters/FilterDesign.h"

#include <cmath>

namespace spatial
{
namespace
{
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfLnTwo = 0.34657359f;
} // namespace

float CutoffToPoleCoefficient (float cutoffHz, int sampleRate) noexcept
{
    // Written negated so that a NaN cutoff also gives 0.
    if (! (cutoffHz > 20.0f))
        return 0.0f;
    const auto rate = static_cast<float> (sampleRate);
    return rate / (kTwoPi * cutoffHz + rate);
}

void MakeCrossoverCoeffs (int sampleRate, float frequency, BiquadCoeffs& lowPass, BiquadCoeffs& highPass) noexcept
{
    const float k = std::tan (kPi * frequency / static_cast<float> (sampleRate));
    const float kSquared = k * k;
    // This is (k + 1) squared. At a quarter of the sample rate k is about 1 and d about 4, so the
    // numerators become 0.25, 0.5, 0.25 and 0.25, -0.5, 0.25, and both feedback terms nearly
    // vanish.
    const float d = kSquared + 2.0f * k + 1.0f;

    lowPass.a = { 1.0f, 2.0f * (kSquared - 1.0f) / d, (kSquared - 2.0f * k + 1.0f) / d };
    const float lowB0 = kSquared / d;
    lowPass.b = { lowB0, 2.0f * lowB0, lowB0 };

    highPass.a = lowPass.a;
    const float highB0 = 1.0f / d;
    highPass.b = { highB0, -2.0f * highB0, highB0 };
}

BiquadCoeffs MakeBandPassCoeffs (int sampleRate, float centreFrequency, int bandwidthOctaves) noexcept
{
    const float w = kTwoPi * centreFrequency / static_cast<float> (sampleRate);
    const float sinW = std::sin (w);
    const float alpha = sinW * std::sinh (kHalfLnTwo * static_cast<float> (bandwidthOctaves) * w / sinW);
    // a0 stays at 1 + alpha; BiquadSection::SetCoefficients divides the set by it.
    return { 1.0f + alpha, -2.0f * std::cos (w), 1.0f - alpha, alpha, 0.0f, -alpha };
}
} // namespace spatial
