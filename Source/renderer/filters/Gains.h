#pragma once

#include "renderer/buffers/AudioChannel.h"

#include <cstddef>

namespace spatial
{
/** Gain primitives. Gains never jump during playback: changes are applied as linear ramps. Audio thread;
    nothing allocates; input and output may be the same channel. */

/** |1 - g| < 0.001. */
bool IsNearUnity (float gain) noexcept;
/** |g| < 0.001. */
bool IsNearZero (float gain) noexcept;

/** Ramps from startGain towards endGain by (end - start) / rampFrames per frame over the first
    min(rampFrames, input frames) frames, writing gain * input (or adding it when accumulating). Returns the
    gain reached, which is not the end gain when the block is shorter than the ramp. */
float ApplyGainRamp (std::size_t rampFrames, float startGain, float endGain, const AudioChannel& input,
                     AudioChannel* output, bool accumulate) noexcept;

/** output[i] = gain * input[i] (or += when accumulating) for every input frame from frameOffset on. */
void ApplyConstantGain (std::size_t frameOffset, float gain, const AudioChannel& input, AudioChannel* output,
                        bool accumulate) noexcept;
} // namespace spatial
