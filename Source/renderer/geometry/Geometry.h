#pragma once

#include "renderer/geometry/Orientation.h"
#include "renderer/geometry/Position.h"
#include "renderer/geometry/SphericalDirection.h"

namespace spatial
{
/** `to` as seen by an observer at `from` with orientation `fromOrientation`: the inverse of that
    orientation applied to (to - from). Feed it to SphericalDirection::FromPosition for the direction. */
Position GetRelativeDirection (const Position& from, const Orientation& fromOrientation, const Position& to) noexcept;

/** True when `point` lies inside the axis-aligned room of the given centre and extents; a point on a wall
    counts as inside, any NaN as outside. */
bool IsInsideShoeBox (const Position& point, const Position& centre, const Position& dimensions) noexcept;
} // namespace spatial
