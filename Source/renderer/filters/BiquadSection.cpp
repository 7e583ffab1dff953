#include "renderer/filters/BiquadSection.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace spatial
{
namespace
{
constexpr std::size_t kMaximumTransitionFrames = 256;

// About 600 dB below full scale. Near the smallest normal float a decaying section can hold a limit cycle for
// good (one feedback product flushes to zero, the other does not), so a state this quiet counts as rest.
constexpr float kQuietestState = 1.0e-30f;
} // namespace

BiquadSection::BiquadSection (const BiquadCoeffs& newCoefficients, std::size_t transition) noexcept
    : transitionFrames (std::min (transition, kMaximumTransitionFrames))
{
    SetCoefficients (newCoefficients);
}

void BiquadSection::SetCoefficients (const BiquadCoeffs& newCoefficients) noexcept
{
    coefficients = newCoefficients;
    const float a0 = newCoefficients.a[0];
    coefficients.a[1] /= a0;
    coefficients.a[2] /= a0;
    for (auto& b : coefficients.b)
        b /= a0;
}

float BiquadSection::FilterSample (float x) noexcept
{
    const auto& a = coefficients.a;
    const auto& b = coefficients.b;
    const float w = x - a[1] * w1 - a[2] * w2;
    const float y = b[0] * w + b[1] * w1 + b[2] * w2;
    w2 = w1;
    w1 = w;
    const float magnitude = std::abs (w);
    if (! (magnitude > kQuietestState && magnitude <= std::numeric_limits<float>::max()))
        RestState (w);
    return y;
}

void BiquadSection::Filter (const AudioChannel& input, AudioChannel* output) noexcept
{
    const float* in = input.begin();
    float* out = output->begin();
    for (std::size_t i = 0; i < input.GetFrameCount(); ++i)
        out[i] = FilterSample (in[i]);
}

void BiquadSection::RestState (float newest) noexcept
{
    if (std::isfinite (newest))
    {
        w1 = 0.0f;
        return;
    }
    // A bad sample (or a blown-up state) would otherwise recirculate for good: start again from rest.
    Reset();
}

void BiquadSection::Reset() noexcept
{
    w1 = 0.0f;
    w2 = 0.0f;
}
} // namespace spatial
