// The headphone EQ of a headset id as a partitioned kernel for the headphone-EQ stage.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/convolution/FftEngine.h"

#include <cstddef>
#include <memory>

namespace spatial
{
// The kHpeqIrSize-tap response of GetHpeqIr(headsetId) cut into partitions of blockSize samples and transformed
// by the engine, which must be made for blockSize (see MakePartitionedKernel).  Allocates and uses the engine's
// scratch memory: call it on the switching thread, under the EQ's mutex.
std::unique_ptr<AudioBuffer> MakeHpeqKernel (int headsetId, std::size_t blockSize, FftEngine* fftEngine);
} // namespace spatial
