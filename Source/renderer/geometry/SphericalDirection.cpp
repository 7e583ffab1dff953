#include "renderer/geometry/SphericalDirection.h"

#include <cmath>

namespace spatial
{
SphericalDirection SphericalDirection::FromDegrees (float azimuthDegrees, float elevationDegrees) noexcept
{
    constexpr float radiansPerDegree = 0.017453292f;
    return { azimuthDegrees * radiansPerDegree, elevationDegrees * radiansPerDegree };
}

SphericalDirection SphericalDirection::FromPosition (const Position& p) noexcept
{
    const float horizontal = std::sqrt (p.x() * p.x() + p.z() * p.z());
    // Negating flips the sign bits, so a zero x or z becomes -0 and atan2 picks -pi straight behind.
    return { std::atan2 (-p.x(), -p.z()), std::atan2 (p.y(), horizontal) };
}
} // namespace spatial
