#pragma once

#include "renderer/buffers/AudioChannel.h"

namespace spatial
{
/** A gain that moves towards each new target by about 1/2048 per frame, whatever the block size, so gain
    changes never click; a change of more than one unit is spread over the same 2048 frames, renewed at every
    block. The first Apply jumps straight to its target. Audio thread; nothing allocates. */
class RampedGain
{
public:
    RampedGain() noexcept = default;

    float GetGain() const noexcept { return gain; }
    /** Sets the gain at once (no ramp towards it) and marks it initialised. */
    void Reset (float newGain) noexcept;

    /** Applies the gain ramping towards `target` to one block, writing or (accumulate) adding into the
        output. A ramp longer than the block goes on in the next call. Near 0 the rest of the block is
        zeroed (or nothing is added), near 1 it is copied. A target that is not finite counts as 0. */
    void Apply (float target, const AudioChannel& input, AudioChannel* output, bool accumulate) noexcept;

private:
    float gain = 0.0f;
    bool initialised = false;
};
} // namespace spatial
