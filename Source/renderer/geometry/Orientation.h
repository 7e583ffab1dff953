#pragma once

#include <Eigen/Geometry>

namespace spatial
{
/** A rotation as a unit quaternion, stored (x, y, z, w) as Eigen's float quaternion. Built from
    (w, x, y, z) in that argument order; the identity by default. Applying it to a vector rotates the
    vector; the conjugate is the inverse rotation. Assumed normalised; nothing here renormalises. */
class Orientation : public Eigen::Quaternionf
{
public:
    Orientation() noexcept : Eigen::Quaternionf (1.0f, 0.0f, 0.0f, 0.0f) {}
    Orientation (float w, float x, float y, float z) noexcept : Eigen::Quaternionf (w, x, y, z) {}
    Orientation (const Eigen::Quaternionf& other) noexcept : Eigen::Quaternionf (other) {}
};
} // namespace spatial
