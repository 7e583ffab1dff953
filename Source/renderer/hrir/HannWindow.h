// Hann window shared by the rate converter's prototype filter and the spectral tail's synthesis window.
#pragma once

#include "renderer/buffers/AudioBuffer.h"

#include <cstddef>

namespace spatial
{
/** Writes n samples of a Hann window into the channel: sample i = 0.5 × (1 − cos (step × i)) with
    step = 2π / (n − 1) when full, else 2π / (2n − 1) (the rising half of a 2n-point window). n ≥ 2 when full. */
void FillHannWindow(bool full, std::size_t n, AudioChannel& channel);
} // namespace spatial
