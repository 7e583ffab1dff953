// Turns a sound field of any order by an orientation through a block-diagonal rotation matrix.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/geometry/Orientation.h"

#include <Eigen/Core>

#include <vector>

namespace spatial
{
/** Rotates fields (ACN, SN3D) up to its order with a block-diagonal matrix R whose degree blocks come from the
    degree-1 block by the Ivanic-Ruedenberg recurrence.

    Same rules as FirstOrderRotator: glide in 32-frame steps with R rebuilt per step, rotate the whole block with the
    stored R while the target stays within 1° of the current orientation, nothing near the identity. Inputs of a
    lower order use the top-left part of R. Input and output may be the same buffer.
    Every matrix is allocated at construction; Process allocates nothing. Audio thread only.
*/
class HigherOrderRotator
{
public:
    explicit HigherOrderRotator (int order);

    /** Rotates one block towards the target; false when nothing was written. A target that is not finite or
        has no length is replaced by the current orientation, any other is normalised. */
    bool Process (const Orientation& target, const AudioBuffer& input, AudioBuffer* output);

    /** Rebuilds R for one orientation. */
    void UpdateMatrices (const Orientation& rotation);

    /** Builds the degree-l block from the blocks of degrees 1 and l − 1 (see RotatorMaths.h). */
    void ComputeDegreeMatrix (int l, std::vector<Eigen::MatrixXf>& matrices) const;

    int GetOrder() const { return order; }
    const Eigen::MatrixXf& GetRotationMatrix() const { return rotation; }
    const Orientation& GetCurrentOrientation() const { return current; }

private:
    static constexpr Eigen::Index kChunkFrames = 32;

    bool MatricesAreFinite() const;
    void ApplyMatrix (std::size_t firstFrame, std::size_t frameCount, const AudioBuffer& input, AudioBuffer* output);

    int order;
    Orientation current;
    std::vector<Eigen::MatrixXf> degreeMatrices;
    Eigen::MatrixXf rotation;
    Eigen::MatrixXf chunk; // channels × 32: the product lands here first, so input and output may alias
};
} // namespace spatial
