// Uniformly partitioned overlap-add convolution of a block stream with a long kernel, without added latency.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/convolution/FftEngine.h"

#include <cstddef>

namespace spatial
{
/** Filters a stream of B-frame blocks with a kernel cut into B-frame partitions.

    Per block the caller transforms the input block once (FftEngine::ForwardTransform; several convolvers fed by
    the same signal share that spectrum), hands it to Filter, then reads the block with GetOutput. The output of
    a block already holds that block's contribution. The engine is shared, not owned, and must be made for the
    same B; calls that use it (SetKernel, SetKernelPartition, Filter) must not overlap other calls on that engine.

    Construct off the audio thread; afterwards nothing allocates, including a change of kernel length.
*/
class PartitionedConvolver
{
public:
    /** Room for kernels of up to maximumKernelLength frames; kernelLength sets the active partitions. */
    PartitionedConvolver (std::size_t kernelLength, std::size_t framesPerBuffer, std::size_t maximumKernelLength,
                          FftEngine* fftEngine);
    PartitionedConvolver (std::size_t kernelLength, std::size_t framesPerBuffer, FftEngine* fftEngine);

    /** Installs a time-domain kernel and makes its partitions the active ones. Returns false, changing
        nothing, when the kernel is longer than the capacity. */
    bool SetKernel (const AudioChannel& kernel);

    /** Replaces one partition from a block of B frames (zero-padded) or N frames. Returns false, changing
        nothing, when the index is not below the maximum partition count. */
    bool SetKernelPartition (std::size_t partitionIndex, const AudioChannel& block);

    /** Sets the active kernel length (rounded up to whole partitions, at most the capacity). The newest input
        spectra are kept; partitions added start from silence. */
    void ResizeInputSpectra (std::size_t kernelLength);

    /** Takes the spectrum (N floats, the engine's internal order) of the next input block. */
    void Filter (const AudioChannel& inputSpectrum);

    /** Writes the B output frames of the last filtered block; may be called again for the same block. */
    void GetOutput (AudioChannel* output) const;

    /** Zeroes the kernel spectra, the input history and the overlap. */
    void Clear();

    /** Zeroes the input history and the overlap and keeps the kernel: the next block filters as if the stream
        started with it. */
    void ClearHistory();

    std::size_t GetPartitionCount() const { return activePartitions; }
    std::size_t GetMaximumPartitionCount() const { return maximumPartitions; }

private:
    FftEngine* engine;
    std::size_t fftSize;
    std::size_t framesPerBuffer;
    std::size_t kernelCapacity;
    std::size_t maximumPartitions;
    std::size_t activeKernelLength;
    std::size_t activePartitions;
    AudioBuffer kernelSpectra;
    std::size_t currentHalf = 0;
    std::size_t frontIndex = 0;
    AudioBuffer inputSpectra;
    AudioBuffer timeDomainHalves;
    AudioBuffer accumulator;
    AudioBuffer kernelBlock;
};
} // namespace spatial
