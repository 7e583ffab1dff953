// One channel of an equaliser: uniformly partitioned overlap-add convolution with a frequency-domain delay line.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/convolution/FftEngine.h"

#include <cstddef>

namespace kavrel
{
/** Filters a stream of B-sample blocks with a kernel of P partitions (MakePartitionedKernel), adding no delay:
    the output of a block already holds that block filtered.

    Per block the caller forward-transforms the input block, hands the spectrum to Filter, then reads the B
    output samples with GetOutput. The kernel and the engine are shared, not owned; the engine must be made for
    B and the kernel must have the P channels of N frames the filter was sized with. Construct off the audio
    thread; Filter and GetOutput allocate nothing. One thread at a time, and never while the engine is busy
    elsewhere (its scratch memory is shared).

    @code
    kavrel::PartitionedFilter filter (*kernel, blockSize, &engine);
    filter.SetKernel (kernel.get());
    engine.ForwardTransform (block, &spectrum);
    filter.Filter (spectrum);
    filter.GetOutput (output);
    @endcode */
class PartitionedFilter
{
public:
    /** Sized by the kernel's channel count and the engine's FFT size; the kernel is not yet used (SetKernel). */
    PartitionedFilter (const spatial::AudioBuffer& kernel, std::size_t blockSize, spatial::FftEngine* fftEngine);
    virtual ~PartitionedFilter();

    PartitionedFilter (const PartitionedFilter&) = delete;
    PartitionedFilter& operator= (const PartitionedFilter&) = delete;

    /** The kernel to filter with (not owned; same shape as the one given at construction). */
    void SetKernel (const spatial::AudioBuffer* newKernel) noexcept;

    /** Forgets every earlier block: delay line and both time buffers back to zero. */
    void ClearState() noexcept;

    /** Takes the spectrum (N floats, the engine's order) of the next input block and filters it. */
    void Filter (const spatial::AudioChannel& spectrum) noexcept;

    /** Writes the B samples of the block last filtered into the first B frames of `output`. */
    void GetOutput (spatial::AudioChannel& output) noexcept;

private:
    const spatial::AudioBuffer* kernel = nullptr;
    spatial::FftEngine* fftEngine;
    std::size_t fftSize;
    std::size_t halfFftSize;
    std::size_t blockSize;
    std::size_t numPartitions;
    std::size_t currentBuffer = 0;
    std::size_t frontIndex = 0;
    spatial::AudioBuffer delayLine;
    spatial::AudioBuffer timeBuffers;
    spatial::AudioBuffer accumulator;
    spatial::AudioBuffer outputScratch;
};
} // namespace kavrel
