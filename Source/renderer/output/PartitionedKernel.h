// Impulse responses cut into block-sized partitions and transformed, ready for kavrel::PartitionedFilter.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/convolution/FftEngine.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace spatial
{
/** The spectra of an impulse response cut into partitions of blockSize (B) samples: P channels of N floats in
    the engine's internal order, P = RoundUpToMultiple (irLength, B) / B, channel i holding samples i·B to
    i·B + B − 1 zero-padded to N. `ir` holds irLength samples; the engine must be made for B.

    The kernel never changes after it is built and must outlive every filter that points to it. Allocates and
    uses the engine's scratch memory: call it off the audio thread, never while the engine is busy elsewhere. */
std::unique_ptr<AudioBuffer> MakePartitionedKernel (std::size_t irLength, std::size_t blockSize,
                                                    FftEngine* fftEngine, const AudioChannel& ir);
/** The same for every tap of a response held as plain data. */
std::unique_ptr<AudioBuffer> MakePartitionedKernel (const std::vector<float>& taps, std::size_t blockSize,
                                                    FftEngine* fftEngine);
} // namespace spatial
