#include "renderer/output/HpeqKernel.h"

#include "TessaryHpeq/HeadsetList.h"
#include "renderer/output/PartitionedKernel.h"

#include <algorithm>
#include <cassert>

namespace spatial
{
std::unique_ptr<AudioBuffer> MakeHpeqKernel (int headsetId, std::size_t blockSize, FftEngine* fftEngine)
{
    const std::vector<float> irData = GetHpeqIr (headsetId);
    assert (irData.size() == kHpeqIrSize);
    AudioBuffer ir (1, kHpeqIrSize);
    std::copy_n (irData.begin(), kHpeqIrSize, ir[0].begin());
    return MakePartitionedKernel (kHpeqIrSize, blockSize, fftEngine, ir[0]);
}
} // namespace spatial
