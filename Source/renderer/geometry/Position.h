#pragma once

#include <Eigen/Core>

namespace spatial
{
/** A point or vector in the renderer's world frame, in metres: x to the listener's right, y up, z
    backwards (straight ahead is -z). Also carries room centres and room dimensions. Eigen's float
    3-vector, but zero by default. Plain value type. */
class Position : public Eigen::Vector3f
{
public:
    Position() noexcept : Eigen::Vector3f (0.0f, 0.0f, 0.0f) {}
    Position (float x, float y, float z) noexcept : Eigen::Vector3f (x, y, z) {}

    template <typename Derived>
    Position (const Eigen::MatrixBase<Derived>& other) : Eigen::Vector3f (other)
    {
    }

    template <typename Derived>
    Position& operator= (const Eigen::MatrixBase<Derived>& other)
    {
        Eigen::Vector3f::operator= (other);
        return *this;
    }
};
} // namespace spatial
