/*
 * Convolves block by block in the frequency domain, with past input spectra in a ring and the last
 * two inverse transforms in a pair of buffers. SetKernel must come before the first Filter, since
 * the kernel pointer starts null, and GetOutput must follow each Filter before the next one
 * replaces the older buffer.
 */
#include "renderer/output/PartitionedFilter.h"

#include "renderer/buffers/SampleKernels.h"

#include <algorithm>

namespace kavrel
{
PartitionedFilter::PartitionedFilter (const spatial::AudioBuffer& kernelToSizeFor, std::size_t blockSizeToUse,
                                      spatial::FftEngine* engine)
    : fftEngine (engine),
      fftSize (engine->GetFftSize()),
      halfFftSize (fftSize / 2),
      blockSize (blockSizeToUse),
      numPartitions (kernelToSizeFor.GetChannelCount()),
      delayLine (numPartitions, fftSize),
      timeBuffers (2, fftSize),
      accumulator (1, fftSize),
      outputScratch (1, halfFftSize)
{
    ClearState();
}

PartitionedFilter::~PartitionedFilter() = default;

void PartitionedFilter::SetKernel (const spatial::AudioBuffer* newKernel) noexcept
{
    kernel = newKernel;
}

void PartitionedFilter::ClearState() noexcept
{
    // The ring and buffer positions can stay where they are, because with every slot zero they
    // make no difference.
    delayLine.Clear();
    timeBuffers.Clear();
}

void PartitionedFilter::Filter (const spatial::AudioChannel& spectrum) noexcept
{
    std::copy_n (spectrum.begin(), fftSize, delayLine[frontIndex].begin());
    // Flipping here makes the inverse transform overwrite the older result and keep the previous
    // block's, whose tail GetOutput adds.
    currentBuffer = currentBuffer == 0 ? 1 : 0;
    accumulator[0].Clear();
    // Slot (frontIndex + i) mod P holds the input of i blocks ago, which meets partition i.
    for (std::size_t i = 0; i < numPartitions; ++i)
        fftEngine->ConvolveAccumulate (delayLine[(frontIndex + i) % numPartitions], (*kernel)[i], &accumulator[0]);
    // The front moves backwards: with P = 4 it goes 0, 3, 2, 1. Adding P - 1 avoids subtracting
    // from an unsigned zero.
    frontIndex = (frontIndex + numPartitions - 1) % numPartitions;
    fftEngine->InverseTransform (accumulator[0], &timeBuffers[currentBuffer]);
}

void PartitionedFilter::GetOutput (spatial::AudioChannel& output) noexcept
{
    const float* newest = timeBuffers[currentBuffer].begin();
    // The tail spans samples B to 2B of the previous result, so B must not exceed half the FFT
    // size.
    const float* previousTail = timeBuffers[1 - currentBuffer].begin() + blockSize;
    if (blockSize == halfFftSize)
    {
        spatial::AddSamples (blockSize, newest, previousTail, output.begin());
        return;
    }
    float* scratch = outputScratch[0].begin();
    for (std::size_t k = 0; k < blockSize; ++k)
        scratch[k] = newest[k] + previousTail[k];
    std::copy_n (scratch, blockSize, output.begin());
}
} // namespace kavrel
