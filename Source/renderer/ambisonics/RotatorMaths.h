// Rotation matrices of real spherical harmonics (Ivanic-Ruedenberg recurrence) and the rotator frame change.
#pragma once

#include "renderer/geometry/Orientation.h"

#include <Eigen/Core>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace spatial
{
/** Element (a, b) of a square matrix whose rows and columns are numbered −c .. c, c = (rows − 1) / 2. */
float CenteredElement (const Eigen::MatrixXf& matrix, int a, int b);

/** Coefficients u, v and w of entry (m, n) of the degree-l block. */
void ComputeUvwCoefficients (int m, int n, int l, float& u, float& v, float& w);

/** The recurrence's P term from the degree-1 block and the degree-(l − 1) block of the per-degree matrices. */
float RotationTermP (int i, int a, int b, int l, const std::vector<Eigen::MatrixXf>& matrices);
float RotationTermU (int m, int n, int l, const std::vector<Eigen::MatrixXf>& matrices);
float RotationTermV (int m, int n, int l, const std::vector<Eigen::MatrixXf>& matrices);
float RotationTermW (int m, int n, int l, const std::vector<Eigen::MatrixXf>& matrices);

/** Writes the degree-l block into matrices[l] (preallocated, (2l + 1) square) from blocks 1 and l − 1.
    Allocates nothing. */
void ComputeDegreeMatrix (int l, std::vector<Eigen::MatrixXf>& matrices);

/** The orientation in the channel basis (Y, Z, X) of channels 1..3: (x, y, z, w) becomes (−x, y, −z, w). */
void ToRotatorFrame (const Orientation& in, Orientation& out);

/** The target a rotator turns towards: the given one normalised, or the fallback (the rotator's current
    orientation) when the given one is not finite or has no length, so one bad value never reaches a matrix. */
Orientation UsableTarget (const Orientation& target, const Orientation& fallback);

/** Angle, in radians (0 .. π), of the rotation that takes orientation a to orientation b. */
float AngularDistance (const Orientation& a, const Orientation& b);

/** What a rotator does with one block: nothing (both orientations within 1° of the identity), hold (the whole
    block with the current orientation, target within 1° of it) or glide (32-frame steps towards the target). */
enum class RotationStep
{
    Skip,
    Hold,
    Glide
};

RotationStep ChooseRotationStep (const Orientation& current, const Orientation& target);

/** Frames per step of a glide. */
constexpr std::size_t kRotationChunkFrames = 32;

/** Calls apply (q, first frame, frame count) for each 32-frame step of a glide over frames, q being the slerp
    from current to target at the step's end. */
template <typename ApplyStep>
void ForEachGlideStep (const Orientation& current, const Orientation& target, std::size_t frames, ApplyStep&& apply)
{
    for (std::size_t first = 0; first < frames; first += kRotationChunkFrames)
    {
        const std::size_t count = std::min (frames - first, kRotationChunkFrames);
        const float t = static_cast<float> (first + count) / static_cast<float> (frames);
        apply (current.slerp (t, target), first, count);
    }
}
} // namespace spatial
