/*
 * Turns listener and source geometry, together with the user's gains, into plain gain factors.
 * UpdateSourceGains is the function that writes to a source: it gets the rolloff through
 * DistanceAttenuation and fills the source's attenuation slots. The near-field, directivity,
 * occlusion and stereo pan functions work from their arguments alone, and nothing here keeps state
 * between calls.
 */
#include "renderer/effects/SourceGains.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace spatial
{
namespace
{
// Both rolloff laws share their limits: 0 beyond the maximum, 1 up to max (minimum, 1) metres or when the range
// is too small to fall over; in between the law maps (distance, start of the range, range) to the gain.
template <typename Law>
float RolloffGain(const Position& listener, const Position& source, float minDistance, float maxDistance, Law law)
{
    const float d = DistanceBetween(listener, source);
    // Tested first, so a maximum below 1 m still cuts off: with a maximum of 0.5 m, a source at
    // 0.7 m gets 0, not 1.
    if (d > maxDistance)
        return 0.0f;
    const float start = std::max(minDistance, 1.0f);
    const float range = maxDistance - start;
    if (d <= start || range <= 0.000001f)
        return 1.0f;
    return law(d, start, range);
}
} // namespace

float DistanceBetween(const Position& a, const Position& b) { return (a - b).norm(); }

float LogarithmicDistanceAttenuation(const Position& listener, const Position& source, float minDistance,
                                     float maxDistance)
{
    return RolloffGain(listener, source, minDistance, maxDistance, [](float d, float start, float range) {
        // A reciprocal of distance, rescaled to run from 1 at the start to 0 at the maximum. For a
        // range of 1 to 10 m, a source at 2 m has a = 0.5 and b = 0.1, giving 0.4 / 0.9, about
        // 0.44.
        const float a = 1.0f / (d - start + 1.0f);
        const float b = 1.0f / (range + 1.0f);
        return (a - b) / (1.0f - b);
    });
}

float LinearDistanceAttenuation(const Position& listener, const Position& source, float minDistance,
                                float maxDistance)
{
    // The same source at 2 m gets 8 / 9 here, about 0.89.
    return RolloffGain(listener, source, minDistance, maxDistance,
                       [maxDistance](float d, float, float range) { return (maxDistance - d) / range; });
}

float DistanceAttenuation(int rolloffModel, float explicitAttenuation, const Position& listener,
                          const Position& source, float minDistance, float maxDistance)
{
    switch (rolloffModel)
    {
    case kLogarithmicRolloff:
        return LogarithmicDistanceAttenuation(listener, source, minDistance, maxDistance);
    case kLinearRolloff:
        return LinearDistanceAttenuation(listener, source, minDistance, maxDistance);
    default:
        // Any other model takes the caller's value as it is, without distance limits.
        return explicitAttenuation;
    }
}

void UpdateSourceGains(float masterGain, float reflectionsGain, float reverbGain, const Position& listener,
                       SourceParameters* source)
{
    const float attenuation =
        DistanceAttenuation(source->distanceRolloffModel, source->distanceAttenuation, listener, source->position,
                            source->minDistance, source->maxDistance);
    const float input = masterGain * source->gain;
    const float direct = input * attenuation;
    source->attenuations[kInputAttenuation] = input;
    source->attenuations[kDirectAttenuation] = direct;
    source->attenuations[kReflectionsAttenuation] = source->roomEffectsGain * direct * reflectionsGain;
    // The reverb send is deliberately not distance-attenuated.
    source->attenuations[kReverbAttenuation] = source->roomEffectsGain * input * reverbGain;
}

float ComputeNearFieldGain(const Position& listener, const Position& source)
{
    const float d = DistanceBetween(listener, source);
    // Meets 0 smoothly at 1 m, gives 1 at 0.5 m, and the 0.1 m floor caps it at 9.
    return d < 1.0f ? 1.0f / std::max(d, 0.1f) - 1.0f : 0.0f;
}

float DirectivityGain(float alpha, float sharpness, const SphericalDirection& direction)
{
    const float a = std::min(std::max(alpha, 0.0f), 1.0f);
    if (a < std::numeric_limits<float>::epsilon())
        return 1.0f;
    // cos(azimuth) * cos(elevation) is the cosine of the angle to straight ahead.
    const float g = (1.0f - a) + a * (std::cos(direction.azimuth) * std::cos(direction.elevation));
    // A negative base with a fractional exponent would give NaN, hence the absolute value; it also
    // makes the rear lobe at alpha 1 as strong as the front.
    return std::pow(std::abs(g), std::max(sharpness, 1.0f));
}

// Squares x once per bit of n: for n = 5 the result collects x and x^4. Zero or negative n returns
// 1.
float FloatPower(float x, int n)
{
    float result = 1.0f;
    while (n > 0)
    {
        if ((n & 1) != 0)
            result *= x;
        x *= x;
        n >>= 1;
    }
    return result;
}

float OcclusionCoefficient(float directivityGain, float occlusion)
{
    // Occlusion 1 gives c = 1/16, so a directivity gain of 1 yields 0.9375.
    const float c = 1.0f / FloatPower(occlusion + 1.0f, 4);
    return std::max(0.0f, 1.0f - directivityGain * c);
}

void ComputeStereoPanGains(const SphericalDirection& direction, std::vector<float>& gains)
{
    constexpr float kHalfPi = 1.5707964f;
    gains.resize(2);
    const float c = std::cos(direction.elevation);
    // The two cosines are plus and minus sin(azimuth), so the gains sum to 1: 0.5 each straight
    // ahead, 1 and 0 at azimuth π/2 on the horizon.
    gains[0] = 0.5f * (1.0f + c * std::cos(kHalfPi - direction.azimuth));
    gains[1] = 0.5f * (1.0f + c * std::cos(-kHalfPi - direction.azimuth));
}
} // namespace spatial
