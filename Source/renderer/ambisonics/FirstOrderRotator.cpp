/*
 * Rotates the three directional channels of a first-order field as one vector per frame and copies
 * channel 0 unchanged. Process picks between skipping, holding and gliding, and RotateFrames does
 * the work for a range of frames. The only state kept between blocks is the orientation reached by
 * the last glide.
 */
#include "renderer/ambisonics/FirstOrderRotator.h"

#include "renderer/ambisonics/RotatorMaths.h"

#include <algorithm>

namespace spatial
{
FirstOrderRotator::FirstOrderRotator()
    : current (Orientation::Identity())
{
}

bool FirstOrderRotator::Process (const Orientation& requested, const AudioBuffer& input, AudioBuffer* output)
{
    if (input.GetChannelCount() < 4 || output->GetChannelCount() < 4)
        return false;
    const Orientation target = UsableTarget (requested, current);
    const RotationStep step = ChooseRotationStep (current, target);
    if (step == RotationStep::Skip)
        return false;

    const std::size_t frames = std::min (input.GetFrameCount(), output->GetFrameCount());
    if (step == RotationStep::Hold)
    {
        // current stays as it is here, so small movements add up against it: from 30°, a target of
        // 30.6° holds and a later one of 31.2° about the same axis glides.
        RotateFrames (current, 0, frames, input, output);
        return true;
    }
    ForEachGlideStep (current, target, frames, [&] (const Orientation& q, std::size_t first, std::size_t count) {
        RotateFrames (q, first, count, input, output);
    });
    // The last glide step ends at t = 1, so the next block starts from the orientation this one
    // finished with.
    current = target;
    return true;
}

void FirstOrderRotator::RotateFrames (const Orientation& rotation, std::size_t firstFrame, std::size_t frameCount,
                                      const AudioBuffer& input, AudioBuffer* output) const
{
    const float* inY = input[1].begin();
    const float* inZ = input[2].begin();
    const float* inX = input[3].begin();
    float* outY = (*output)[1].begin();
    float* outZ = (*output)[2].begin();
    float* outX = (*output)[3].begin();
    const Eigen::Matrix3f matrix = rotation.toRotationMatrix();
    for (std::size_t f = firstFrame; f < firstFrame + frameCount; ++f)
    {
        // Ambisonic (X front, Y left, Z up) to world (x right, y up, z back), rotate, and back.
        const Eigen::Vector3f world (-inY[f], inZ[f], -inX[f]);
        // All three inputs of the frame are read before any output is written, which is what
        // permits the same buffer on both sides.
        const Eigen::Vector3f turned = matrix * world;
        outY[f] = -turned.x();
        outZ[f] = turned.y();
        outX[f] = -turned.z();
    }
    const float* inW = input[0].begin();
    float* outW = (*output)[0].begin();
    if (inW != outW)
        std::copy (inW + firstFrame, inW + firstFrame + frameCount, outW + firstFrame);
}
} // namespace spatial
