/*
 * Fetches a preset's equaliser taps by id and has the vector overload of MakePartitionedKernel
 * partition and transform them.
 */
#include "renderer/output/PresetEqKernel.h"

#include "TessaryPresetEq/PresetEqIrTable.h"
#include "renderer/output/PartitionedKernel.h"

namespace spatial
{
std::unique_ptr<AudioBuffer> MakePresetEqKernel (int presetEqId, std::size_t blockSize, FftEngine* fftEngine)
{
    return MakePartitionedKernel (GetPresetEqIr (presetEqId), blockSize, fftEngine);
}
} // namespace spatial
