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
// the engine's scratch memory, so no other thread may use the engine meanwhile: the EQ switch calls it on its
// own thread with an engine of the new filter's own, which the audio thread has not met yet, and needs no EQ
// mutex for it.
std::unique_ptr<AudioBuffer> MakePresetEqKernel (int presetEqId, std::size_t blockSize, FftEngine* fftEngine);
} // namespace spatial
