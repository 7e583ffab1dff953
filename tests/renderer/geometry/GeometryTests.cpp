/*
 * Pins down the conventions of the geometry types and the values of the render mode presets. Ahead
 * is -z, left is -x with positive azimuth, and up is +y with positive elevation. World positions
 * go through GetRelativeDirection into the listener's frame, and FromPosition turns the result
 * into angles. Signed zeros, walls and NaN are covered because callers see a definite answer for
 * each.
 */
#include "renderer/geometry/Geometry.h"
#include "renderer/geometry/RenderModeConfig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using spatial::Orientation;
using spatial::Position;
using spatial::SphericalDirection;

constexpr float kPi = 3.14159265358979f;

TEST (Geometry, DefaultsAreZeroAndIdentity)
{
    const Position p;
    EXPECT_EQ (p, Position (0, 0, 0));
    const Orientation q;
    EXPECT_EQ (q.coeffs(), Eigen::Vector4f (0, 0, 0, 1)); // stored x, y, z, w
    const Orientation built (0.5f, 0.1f, 0.2f, 0.3f);       // given as w, x, y, z
    EXPECT_EQ (built.x(), 0.1f);
    EXPECT_EQ (built.w(), 0.5f);
    const SphericalDirection d;
    EXPECT_EQ (d.azimuth, 0.0f);
    EXPECT_EQ (d.elevation, 0.0f);
}

TEST (SphericalDirection, FromPositionOfTheAxes)
{
    // The expected azimuths agree with atan2(-x, -z): front left gives atan2(1, 1) = pi/4.
    // Straight behind, -x is a negative zero, and atan2(-0, -1) is -pi rather than pi.
    const struct { Position p; float azimuth, elevation; } cases[] = {
        { { 0, 0, -1 }, 0.0f, 0.0f },          // ahead
        { { -1, 0, 0 }, kPi / 2, 0.0f },       // left
        { { 1, 0, 0 }, -kPi / 2, 0.0f },       // right
        { { 0, 0, 1 }, -kPi, 0.0f },           // behind: the negated zero picks -pi
        { { 0, 0, 0 }, -kPi, 0.0f },           // at the listener: also from behind
        { { -1, 0, -1 }, kPi / 4, 0.0f },      // front left
        { { 0, 2, -2 }, 0.0f, kPi / 4 },       // ahead, up
        { { 0, -3, 0 }, -kPi, -kPi / 2 },      // straight down
    };
    for (const auto& c : cases)
    {
        const auto d = SphericalDirection::FromPosition (c.p);
        EXPECT_NEAR (d.azimuth, c.azimuth, 1e-6f) << c.p.transpose();
        EXPECT_NEAR (d.elevation, c.elevation, 1e-6f) << c.p.transpose();
    }
    EXPECT_NEAR (SphericalDirection::FromPosition ({ 0, 1, 0 }).elevation, kPi / 2, 1e-6f);
}

TEST (SphericalDirection, FromDegreesNeitherWrapsNorClamps)
{
    const auto d = SphericalDirection::FromDegrees (90, -45);
    EXPECT_EQ (d.azimuth, 1.5707964f);
    EXPECT_EQ (d.elevation, -0.7853982f);
    // 400 degrees stays 6.98 rad, a full turn more than 40 degrees, so code that needs a limited
    // range has to wrap it itself.
    EXPECT_NEAR (SphericalDirection::FromDegrees (400, 0).azimuth, 6.9813f, 1e-4f);
}

TEST (Geometry, RelativeDirectionIsTheInverseRotationOfTheDifference)
{
    const Position from (1, 2, 3), to (-2, 0.5f, 7);
    const auto same = spatial::GetRelativeDirection (from, Orientation(), to);
    // With the identity rotation only the difference is left: -2 - 1, 0.5 - 2 and 7 - 3.
    EXPECT_EQ (same, Position (-3, -1.5f, 4));

    // Turned 90 degrees to the left (about +y): a source on the left is straight ahead.
    const Orientation turnedLeft (0.70710677f, 0, 0.70710677f, 0);
    const auto seen = spatial::GetRelativeDirection (Position(), turnedLeft, Position (-1, 0, 0));
    EXPECT_NEAR (seen.x(), 0.0f, 1e-6f);
    EXPECT_NEAR (seen.y(), 0.0f, 1e-6f);
    EXPECT_NEAR (seen.z(), -1.0f, 1e-6f);
    EXPECT_NEAR (SphericalDirection::FromPosition (seen).azimuth, 0.0f, 1e-6f);

    // Independent reference: rotate by the conjugate with the explicit matrix of a yaw by angle a about +y.
    const float a = 0.7f;
    const Orientation yaw (std::cos (a / 2), 0, std::sin (a / 2), 0);
    const Position d (0.3f, -0.2f, 0.9f);
    const auto r = spatial::GetRelativeDirection (Position(), yaw, d);
    // For a = pi/2 and d = (-1, 0, 0) these formulas give x = 0 and z = -1, the same
    // straight-ahead result as above.
    EXPECT_NEAR (r.x(), std::cos (a) * d.x() - std::sin (a) * d.z(), 1e-6f);
    EXPECT_NEAR (r.y(), d.y(), 1e-6f);
    EXPECT_NEAR (r.z(), std::sin (a) * d.x() + std::cos (a) * d.z(), 1e-6f);
}

TEST (Geometry, ShoeBoxWallsCountAsInsideAndNaNAsOutside)
{
    // Dimensions are full edge lengths, so the walls lie at 2, 1.5 and 2.5 from the centre. The
    // point (0, -1.5, 2.5) touches two walls and is still inside.
    const Position centre, dimensions (4, 3, 5);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct { Position p; bool inside; } cases[] = {
        { { 2, 0, 0 }, true }, { { 2.001f, 0, 0 }, false }, { { 0, -1.5f, 2.5f }, true }, { { 0, 0, -2.6f }, false },
        { { nan, 0, 0 }, false }, { { 0, 0, nan }, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (spatial::IsInsideShoeBox (c.p, centre, dimensions), c.inside) << c.p.transpose();
    // Only the distance from the centre counts: 11 - 10 = 1 is within 2.
    EXPECT_TRUE (spatial::IsInsideShoeBox ({ 11, 0, 0 }, { 10, 0, 0 }, dimensions));
    // Comparisons with NaN are false, so the box test has to treat a failed comparison as outside;
    // here even the centre itself is rejected.
    EXPECT_FALSE (spatial::IsInsideShoeBox ({ 0, 0, 0 }, { 0, 0, 0 }, { nan, 1, 1 }));
}

TEST (RenderModeConfig, DefaultAndPresets)
{
    const spatial::RenderModeConfig standard;
    EXPECT_EQ (standard.name, "");
    EXPECT_EQ (standard.ambisonicOrder, 1);
    EXPECT_TRUE (standard.binaural);
    EXPECT_TRUE (standard.directPath);

    // The ambisonic order climbs 1, 2, 3 through the binaural presets. Stereo panning turns off
    // binaural output but keeps the direct path, while the room-effects preset turns off both.
    const struct { spatial::RenderModeConfig config; const char* name; int order; bool binaural, direct; } cases[] = {
        { spatial::MakeStereoPanningConfig(), "Stereo Panning", 1, false, true },
        { spatial::MakeBinauralLowQualityConfig(), "Binaural Low Quality", 1, true, true },
        { spatial::MakeBinauralMediumQualityConfig(), "Binaural Medium Quality", 2, true, true },
        { spatial::MakeBinauralHighQualityConfig(), "Binaural High Quality", 3, true, true },
        { spatial::MakeRoomEffectsOnlyConfig(), "Room Effects Only", 1, false, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.config.name, c.name);
        EXPECT_EQ (c.config.ambisonicOrder, c.order) << c.name;
        EXPECT_EQ (c.config.binaural, c.binaural) << c.name;
        EXPECT_EQ (c.config.directPath, c.direct) << c.name;
    }
}
} // namespace
