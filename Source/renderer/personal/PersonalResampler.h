// Brings a personal SH-HRIR from the file's rate to the renderer's rate.
#pragma once

#include "renderer/buffers/AudioChannel.h"

#include <cstddef>

namespace spatial
{
/** Frames of a response of `frames` frames at `targetRate`: frames × target / source, truncated. */
std::size_t PersonalResampledLength (std::size_t frames, int sourceRate, int targetRate);

/** One-shot, linear-phase conversion of the whole input into `output` (PersonalResampledLength frames),
    every sample then scaled by source / target so that the response keeps its gain at DC. A conversion that
    fails leaves silence. Allocates; not for the audio thread. */
void ResamplePersonalResponse (const AudioChannel& input, int sourceRate, int targetRate, AudioChannel* output);
} // namespace spatial
