/*
 * Converts world positions into an observer's frame and tests points against an axis-aligned box.
 */
#include "renderer/geometry/Geometry.h"

#include <cmath>

namespace spatial
{
Position GetRelativeDirection (const Position& from, const Orientation& fromOrientation, const Position& to) noexcept
{
    const Eigen::Vector3f difference = to - from;
    return Position (fromOrientation.conjugate() * difference);
}

bool IsInsideShoeBox (const Position& point, const Position& centre, const Position& dimensions) noexcept
{
    // Compares with half the extent on each axis: a centre of 1 and a dimension of 4 accept -1 to
    // 3.
    for (int axis = 0; axis < 3; ++axis)
    {
        // Written as "not inside" so that any NaN lands outside.
        if (! (std::abs (point[axis] - centre[axis]) <= 0.5f * dimensions[axis]))
            return false;
    }
    return true;
}
} // namespace spatial
