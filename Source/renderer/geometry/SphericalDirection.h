#pragma once

#include "renderer/geometry/Position.h"

namespace spatial
{
/** A direction in radians: azimuth 0 straight ahead (-z), growing to the left (+pi/2 hard left, +-pi
    behind); elevation 0 horizontal, +pi/2 straight up. Plain value type. */
struct SphericalDirection
{
    float azimuth = 0.0f;
    float elevation = 0.0f;

    SphericalDirection() noexcept = default;
    SphericalDirection (float azimuthRadians, float elevationRadians) noexcept
        : azimuth (azimuthRadians), elevation (elevationRadians)
    {
    }

    /** Both angles times 0.017453292; no wrapping or clamping. */
    static SphericalDirection FromDegrees (float azimuthDegrees, float elevationDegrees) noexcept;
    /** The direction of the vector p: azimuth = atan2(-x, -z), elevation = atan2(y, sqrt(x*x + z*z)).
        A zero vector gives azimuth -pi. */
    static SphericalDirection FromPosition (const Position& p) noexcept;
};
} // namespace spatial
