#pragma once

#include "renderer/buffers/AudioBuffer.h"

#include <cstddef>

namespace spatial
{
/** Linear cross-fade ramps for blocks of n frames: channel 0 frame i = i / n (rising), channel 1 frame i
    = 1 - i / n (falling). Made once (allocates), then used by Crossfade every time a block changes. */
AudioBuffer MakeCrossfadeRamps (std::size_t frames);

/** For each channel k of fadeIn, over its frame count F: output[k] = ramps[0] * fadeIn[k]
    + ramps[1] * fadeOut[k]. The first frame is all fade-out, the last (n - 1) / n fade-in. fadeOut and
    output have at least as many channels, and all four at least F frames. No allocation. */
void Crossfade (const AudioBuffer& ramps, const AudioBuffer& fadeIn, const AudioBuffer& fadeOut,
                AudioBuffer* output) noexcept;
} // namespace spatial
