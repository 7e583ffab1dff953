#include "renderer/output/PresetEqKernel.h"

#include "TessaryPresetEq/PresetEqIrTable.h"
#include "renderer/output/PartitionedKernel.h"

#include <algorithm>
#include <cassert>

namespace spatial
{
std::unique_ptr<AudioBuffer> MakePresetEqKernel (int presetEqId, std::size_t blockSize, FftEngine* fftEngine)
{
    const std::vector<float> irData = GetPresetEqIr (presetEqId);
    assert (irData.size() == kPresetEqIrSize);
    AudioBuffer ir (1, kPresetEqIrSize);
    std::copy_n (irData.begin(), kPresetEqIrSize, ir[0].begin());
    return MakePartitionedKernel (kPresetEqIrSize, blockSize, fftEngine, ir[0]);
}
} // namespace spatial
