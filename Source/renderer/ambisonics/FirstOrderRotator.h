// Turns a first-order sound field by an orientation, gliding from block to block.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/geometry/Orientation.h"

#include <cstddef>

namespace spatial
{
/** Rotates first-order fields (ACN, SN3D) by rotating channels 1..3 as a vector.

    Process glides from the orientation of the last turn to the target in 32-frame steps, or rotates the whole
    block by the current orientation when the target is within 1° of it, or does nothing (returns false; the
    caller passes its input on) when both are within 1° of the identity. Input and output may be the same buffer.
    Audio thread only; allocates nothing.
*/
class FirstOrderRotator
{
public:
    FirstOrderRotator();

    /** Rotates one block towards the target. False when nothing was written. Buffers with fewer than 4 channels
        are left alone (false). A target that is not finite or has no length is replaced by the current
        orientation, any other is normalised. */
    bool Process (const Orientation& target, const AudioBuffer& input, AudioBuffer* output);

    /** Rotates frames first .. first + count − 1 with one orientation; channel 0 is copied, channels above 3
        are not touched. */
    void RotateFrames (const Orientation& rotation, std::size_t firstFrame, std::size_t frameCount,
                       const AudioBuffer& input, AudioBuffer* output) const;

    const Orientation& GetCurrentOrientation() const { return current; }

private:
    Orientation current;
};
} // namespace spatial
