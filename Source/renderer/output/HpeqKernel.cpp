/*
 * Picks the impulse response by headset id and leaves the partitioning and transforming to
 * MakePartitionedKernel.
 */
#include "renderer/output/HpeqKernel.h"

#include "TessaryHpeq/HeadsetList.h"
#include "renderer/output/PartitionedKernel.h"

namespace spatial
{
std::unique_ptr<AudioBuffer> MakeHpeqKernel (int headsetId, std::size_t blockSize, FftEngine* fftEngine)
{
    return MakePartitionedKernel (GetHpeqIr (headsetId), blockSize, fftEngine);
}
} // namespace spatial
