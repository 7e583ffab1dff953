#include "renderer/effects/SourceGains.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace spatial
{
namespace
{
// Shared limits of both rolloff laws; returns true with the gain set when no law needs evaluating.
bool DistanceLimits(float d, float minDistance, float maxDistance, float& gain, float& start, float& range)
{
    if (d > maxDistance)
    {
        gain = 0.0f;
        return true;
    }
    start = std::max(minDistance, 1.0f);
    range = maxDistance - start;
    if (d <= start || range <= 0.000001f)
    {
        gain = 1.0f;
        return true;
    }
    return false;
}
} // namespace

float DistanceBetween(const Position& a, const Position& b)
{
    return (a - b).norm();
}

float LogarithmicDistanceAttenuation(const Position& listener, const Position& source, float minDistance,
                                     float maxDistance)
{
    const float d = DistanceBetween(listener, source);
    float gain = 0.0f;
    float start = 0.0f;
    float range = 0.0f;
    if (DistanceLimits(d, minDistance, maxDistance, gain, start, range))
        return gain;
    const float a = 1.0f / (d - start + 1.0f);
    const float b = 1.0f / (range + 1.0f);
    return (a - b) / (1.0f - b);
}

float LinearDistanceAttenuation(const Position& listener, const Position& source, float minDistance,
                                float maxDistance)
{
    const float d = DistanceBetween(listener, source);
    float gain = 0.0f;
    float start = 0.0f;
    float range = 0.0f;
    if (DistanceLimits(d, minDistance, maxDistance, gain, start, range))
        return gain;
    return (maxDistance - d) / range;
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
        return explicitAttenuation;
    }
}

float ComputeNearFieldGain(const Position& listener, const Position& source)
{
    const float d = DistanceBetween(listener, source);
    return d < 1.0f ? 1.0f / std::max(d, 0.1f) - 1.0f : 0.0f;
}

float DirectivityGain(float alpha, float sharpness, const SphericalDirection& direction)
{
    const float a = std::min(std::max(alpha, 0.0f), 1.0f);
    if (a < std::numeric_limits<float>::epsilon())
        return 1.0f;
    // cos(azimuth) * cos(elevation) is the cosine of the angle to straight ahead.
    const float g = (1.0f - a) + a * (std::cos(direction.azimuth) * std::cos(direction.elevation));
    return std::pow(std::abs(g), std::max(sharpness, 1.0f));
}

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
    const float c = 1.0f / FloatPower(occlusion + 1.0f, 4);
    return std::max(0.0f, 1.0f - directivityGain * c);
}

void ComputeStereoPanGains(const SphericalDirection& direction, std::vector<float>& gains)
{
    constexpr float kHalfPi = 1.5707964f;
    gains.resize(2);
    const float c = std::cos(direction.elevation);
    gains[0] = 0.5f * (1.0f + c * std::cos(kHalfPi - direction.azimuth));
    gains[1] = 0.5f * (1.0f + c * std::cos(-kHalfPi - direction.azimuth));
}
} // namespace spatial
