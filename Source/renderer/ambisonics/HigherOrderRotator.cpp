/*
 * Rotates a field of any order by multiplying its channels, degree by degree, with the blocks of a
 * rotation matrix. Process chooses the step as the first-order rotator does; while gliding,
 * UpdateMatrices rebuilds the blocks for each step and ApplyMatrix uses them at once. Between
 * blocks the matrices stay at the last glide's end, so a held block needs no rebuild.
 */
#include "renderer/ambisonics/HigherOrderRotator.h"

#include "renderer/ambisonics/RotatorMaths.h"
#include "renderer/ambisonics/ShMaths.h"

#include <algorithm>

namespace spatial
{
namespace
{
using RowMajorMatrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
using ConstChannelMap = Eigen::Map<const RowMajorMatrix, 0, Eigen::OuterStride<>>;
using ChannelMap = Eigen::Map<RowMajorMatrix, 0, Eigen::OuterStride<>>;
} // namespace

// The initialisers depend on one another: rotation is sized from the clamped order and chunk from
// rotation, so the members must stay declared in that sequence. Identity matrices match the
// identity orientation in current.
HigherOrderRotator::HigherOrderRotator (int orderToUse)
    : order (std::max (0, orderToUse)),
      current (Orientation::Identity()),
      rotation (Eigen::MatrixXf::Identity (static_cast<Eigen::Index> (GetAmbisonicChannelCount (order)),
                                           static_cast<Eigen::Index> (GetAmbisonicChannelCount (order)))),
      chunk (Eigen::MatrixXf::Zero (rotation.rows(), kChunkFrames))
{
    for (int l = 0; l <= order; ++l)
        degreeMatrices.push_back (Eigen::MatrixXf::Identity (2 * l + 1, 2 * l + 1));
}

bool HigherOrderRotator::Process (const Orientation& requested, const AudioBuffer& input, AudioBuffer* output)
{
    const Orientation target = UsableTarget (requested, current);
    const RotationStep step = ChooseRotationStep (current, target);
    if (step == RotationStep::Skip)
        return false;
    // The stored matrices may have been built from a bad orientation outside Process.
    if (! MatricesAreFinite())
        UpdateMatrices (current);

    const std::size_t frames = std::min (input.GetFrameCount(), output->GetFrameCount());
    if (step == RotationStep::Hold)
    {
        // Uses the stored blocks, which the last glide step left at t = 1, that is at current.
        ApplyMatrix (0, frames, input, output);
        return true;
    }
    ForEachGlideStep (current, target, frames, [&] (const Orientation& q, std::size_t first, std::size_t count) {
        UpdateMatrices (q);
        ApplyMatrix (first, count, input, output);
    });
    current = target;
    return true;
}

void HigherOrderRotator::UpdateMatrices (const Orientation& q)
{
    // Order 0 has a single 1 × 1 identity block and no degreeMatrices[1] to write.
    if (order < 1)
        return;
    Orientation turned;
    ToRotatorFrame (q, turned);
    degreeMatrices[1] = turned.toRotationMatrix();
    rotation.block (1, 1, 3, 3) = degreeMatrices[1];
    // Degrees must rise, since each block is computed from the one before it. Degree l starts at
    // row and column l²: degree 2 fills rows 4 to 8.
    for (int l = 2; l <= order; ++l)
    {
        ComputeDegreeMatrix (l, degreeMatrices);
        rotation.block (l * l, l * l, 2 * l + 1, 2 * l + 1) = degreeMatrices[static_cast<std::size_t> (l)];
    }
}

bool HigherOrderRotator::MatricesAreFinite() const
{
    for (const Eigen::MatrixXf& block : degreeMatrices)
        if (! block.allFinite())
            return false;
    return rotation.allFinite();
}

void HigherOrderRotator::ComputeDegreeMatrix (int l, std::vector<Eigen::MatrixXf>& matrices) const
{
    // The qualification selects the free function; an unqualified call would find this member
    // again and recurse without end.
    spatial::ComputeDegreeMatrix (l, matrices);
}

void HigherOrderRotator::ApplyMatrix (std::size_t firstFrame, std::size_t frameCount, const AudioBuffer& input,
                                      AudioBuffer* output)
{
    // Channels beyond the smallest of the three counts are neither read nor written.
    const auto channels = static_cast<Eigen::Index> (
        std::min ({ input.GetChannelCount(), output->GetChannelCount(), static_cast<std::size_t> (rotation.rows()) }));
    if (channels == 0)
        return;
    // The maps are row-major with one channel per row, so the outer stride is the distance between
    // the starts of two channels.
    const Eigen::OuterStride<> inStride (static_cast<Eigen::Index> (input.GetChannelStride()));
    const Eigen::OuterStride<> outStride (static_cast<Eigen::Index> (output->GetChannelStride()));

    // R is block-diagonal, so each degree's rows only mix among themselves: multiply block by block.
    for (std::size_t first = firstFrame; first < firstFrame + frameCount; first += kChunkFrames)
    {
        const auto count = static_cast<Eigen::Index> (std::min<std::size_t> (firstFrame + frameCount - first, kChunkFrames));
        const ConstChannelMap in (input.GetData() + first, channels, count, inStride);
        for (int l = 0; l * l < channels; ++l)
        {
            const Eigen::Index row = l * l;
            // The last degree may be cut short. With 6 channels, degree 2 starts at row 4 and only
            // 2 of its 5 rows remain, so the top-left 2 × 2 corner of its block is used.
            const Eigen::Index size = std::min<Eigen::Index> (2 * l + 1, channels - row);
            const Eigen::MatrixXf& block = degreeMatrices[static_cast<std::size_t> (l)];
            // lazyProduct evaluates coefficient by coefficient straight into chunk, which avoids
            // the temporary storage a general matrix product may allocate on the audio thread.
            chunk.block (row, 0, size, count).noalias() =
                block.topLeftCorner (size, size).lazyProduct (in.middleRows (row, size));
        }
        ChannelMap out (output->GetData() + first, channels, count, outStride);
        out = chunk.topLeftCorner (channels, count);
    }
}
} // namespace spatial
