// The preset EQ of a preset id as a partitioned kernel for the preset-EQ stage.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/convolution/FftEngine.h"

#include <cstddef>
#include <memory>

namespace spatial
{
// The kPresetEqIrSize-tap response of GetPresetEqIr(presetEqId) cut into partitions of blockSize samples and
// transformed by the engine, which must be made for blockSize (see MakePartitionedKernel).  Allocates and uses
// the engine's scratch memory: call it on the switching thread, under the EQ's mutex.
std::unique_ptr<AudioBuffer> MakePresetEqKernel (int presetEqId, std::size_t blockSize, FftEngine* fftEngine);
} // namespace spatial
