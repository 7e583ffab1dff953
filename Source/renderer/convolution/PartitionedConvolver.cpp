/*
 * Convolves a block stream with a long kernel in the frequency domain. SetKernel stores one
 * spectrum per B-frame piece, and Filter keeps the last P input spectra in a ring, sums the
 * products of matching age and transforms back once per block. The result lands in one of two
 * alternating time-domain halves, whose overlap GetOutput adds, so Filter has to run before
 * GetOutput for each block.
 */
#include "renderer/convolution/PartitionedConvolver.h"

#include "renderer/buffers/SampleKernels.h"

#include <algorithm>

namespace spatial
{
// Initialisers build on earlier members, so the declaration order in the class matters. With B =
// 256, a maximum of 1000 frames gives a capacity of 1024, or 4 partitions.
PartitionedConvolver::PartitionedConvolver (std::size_t kernelLength, std::size_t framesPerBufferToUse,
                                            std::size_t maximumKernelLength, FftEngine* fftEngine)
    : engine (fftEngine),
      fftSize (fftEngine->GetFftSize()),
      framesPerBuffer (framesPerBufferToUse),
      kernelCapacity (RoundUpToMultiple (maximumKernelLength, framesPerBuffer)),
      maximumPartitions (kernelCapacity / framesPerBuffer),
      activeKernelLength (std::min (RoundUpToMultiple (kernelLength, framesPerBuffer), kernelCapacity)),
      activePartitions (activeKernelLength / framesPerBuffer),
      kernelSpectra (maximumPartitions, fftSize),
      inputSpectra (maximumPartitions, fftSize),
      timeDomainHalves (2, fftSize),
      accumulator (1, fftSize),
      kernelBlock (1, framesPerBuffer)
{
    Clear();
}

PartitionedConvolver::PartitionedConvolver (std::size_t kernelLength, std::size_t framesPerBufferToUse,
                                            FftEngine* fftEngine)
    : PartitionedConvolver (kernelLength, framesPerBufferToUse, kernelLength, fftEngine)
{
}

bool PartitionedConvolver::SetKernel (const AudioChannel& kernel)
{
    const std::size_t length = kernel.GetFrameCount();
    if (length > kernelCapacity)
        return false;
    const std::size_t partitions = RoundUpToMultiple (length, framesPerBuffer) / framesPerBuffer;
    AudioChannel& block = kernelBlock[0];
    for (std::size_t i = 0; i < partitions; ++i)
    {
        const std::size_t first = i * framesPerBuffer;
        const std::size_t count = std::min (framesPerBuffer, length - std::min (length, first));
        std::copy_n (kernel.begin() + first, count, block.begin());
        // A 600-frame kernel with B = 256 ends in a piece of 88 frames; the rest is zeroed because
        // the block still holds the piece before.
        std::fill (block.begin() + count, block.end(), 0.0f);
        engine->ForwardTransform (block, &kernelSpectra[i]);
    }
    if (partitions != activePartitions)
        ResizeInputSpectra (partitions * framesPerBuffer);
    return true;
}

bool PartitionedConvolver::SetKernelPartition (std::size_t partitionIndex, const AudioChannel& block)
{
    if (partitionIndex >= maximumPartitions)
        return false;
    engine->ForwardTransform (block, &kernelSpectra[partitionIndex]);
    return true;
}

void PartitionedConvolver::ResizeInputSpectra (std::size_t kernelLength)
{
    const std::size_t oldPartitions = activePartitions;
    activeKernelLength = std::min (RoundUpToMultiple (kernelLength, framesPerBuffer), kernelCapacity);
    activePartitions = activeKernelLength / framesPerBuffer;

    // Slots are contiguous (the stride of an N-frame channel is N), so bringing the ring into age order from slot
    // 0 is one in-place rotation: slot (front + i) mod P moves to slot i, with no temporary.
    if (frontIndex != 0)
    {
        // With P = 4 and front 2, slots 2, 3, 0, 1 become 0, 1, 2, 3. Slot 0 is the one Filter
        // overwrites next and slot 1 holds the newest input, so shrinking drops the oldest.
        float* first = inputSpectra.GetData();
        std::rotate (first, first + frontIndex * fftSize, first + oldPartitions * fftSize);
        frontIndex = 0;
    }
    for (std::size_t slot = oldPartitions; slot < activePartitions; ++slot)
        inputSpectra[slot].Clear();
}

void PartitionedConvolver::Filter (const AudioChannel& inputSpectrum)
{
    const std::size_t partitions = activePartitions;
    std::copy_n (inputSpectrum.begin(), fftSize, inputSpectra[frontIndex].begin());
    // Flipping first makes the inverse transform overwrite the older half and leaves the last
    // block's tail for GetOutput.
    currentHalf = 1 - currentHalf;

    AudioChannel& sum = accumulator[0];
    sum.Clear();
    for (std::size_t i = 0; i < partitions; ++i)
        engine->ConvolveAccumulate (inputSpectra[(frontIndex + i) % partitions], kernelSpectra[i], &sum);
    // Stepping back makes the next block replace the oldest spectrum: 0, 3, 2, 1 for P = 4. Adding
    // P first keeps the unsigned value from wrapping below zero.
    frontIndex = (frontIndex + partitions - 1) % partitions;
    engine->InverseTransform (sum, &timeDomainHalves[currentHalf]);
}

void PartitionedConvolver::GetOutput (AudioChannel* output) const
{
    // The newest block's first B samples plus the tail (samples B .. 2B − 1) of the previous block.
    const AudioChannel& newest = timeDomainHalves[currentHalf];
    // Two B-frame pieces convolve to 2B − 1 samples, which fit in N, so nothing wraps round into
    // this tail.
    const AudioChannel& previous = timeDomainHalves[1 - currentHalf];
    AddSamples (framesPerBuffer, newest.begin(), previous.begin() + framesPerBuffer, output->begin());
}

void PartitionedConvolver::Clear()
{
    kernelSpectra.Clear();
    ClearHistory();
}

void PartitionedConvolver::ClearHistory()
{
    // Slots past the active ones are zeroed by ResizeInputSpectra when they join.
    for (std::size_t slot = 0; slot < activePartitions; ++slot)
        inputSpectra[slot].Clear();
    timeDomainHalves.Clear();
}
} // namespace spatial
