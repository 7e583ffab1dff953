/*
 * Cuts an impulse response into blocks and transforms each one into its own channel of a new
 * buffer that the caller owns. The vector overload copies its taps into a one-channel buffer and
 * hands them to the channel overload, so one loop serves both.
 */
#include "renderer/output/PartitionedKernel.h"

#include "renderer/buffers/SampleKernels.h"

#include <algorithm>

namespace spatial
{
std::unique_ptr<AudioBuffer> MakePartitionedKernel (std::size_t irLength, std::size_t blockSize,
                                                    FftEngine* fftEngine, const AudioChannel& ir)
{
    const std::size_t partitions = RoundUpToMultiple (irLength, blockSize) / blockSize;
    auto kernel = std::make_unique<AudioBuffer> (partitions, fftEngine->GetFftSize());
    AudioBuffer scratch (1, blockSize);
    AudioChannel& block = scratch[0];
    for (std::size_t i = 0; i < partitions; ++i)
    {
        const std::size_t first = i * blockSize;
        // With 1000 taps and blocks of 256, partition 3 starts at 768 and takes the remaining 232;
        // the inner min keeps the unsigned subtraction from wrapping.
        const std::size_t count = std::min (blockSize, irLength - std::min (irLength, first));
        std::copy_n (ir.begin() + first, count, block.begin());
        // The scratch block is reused, so a short last partition would otherwise keep samples of
        // the one before.
        std::fill (block.begin() + count, block.end(), 0.0f);
        fftEngine->ForwardTransform (block, &(*kernel)[i]);
    }
    return kernel;
}

std::unique_ptr<AudioBuffer> MakePartitionedKernel (const std::vector<float>& taps, std::size_t blockSize,
                                                    FftEngine* fftEngine)
{
    AudioBuffer ir (1, taps.size());
    std::copy (taps.begin(), taps.end(), ir[0].begin());
    return MakePartitionedKernel (taps.size(), blockSize, fftEngine, ir[0]);
}
} // namespace spatial
