// One equaliser applied to both ears of a stereo block.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/convolution/FftEngine.h"
#include "renderer/output/PartitionedFilter.h"

#include <cstddef>
#include <memory>

namespace spatial
{
/** Runs one kavrel::PartitionedFilter per ear over a two-channel block of B frames, left ear complete before
    the right one, without added delay.

    Owns its two filters and buffers; the kernels (MakePartitionedKernel, the same one may serve both ears) and
    the engine are shared and must outlive it. Construct off the audio thread; Process allocates nothing. One
    thread at a time, and never while the engine is busy elsewhere. */
class StereoEqProcessor
{
public:
    StereoEqProcessor (const AudioBuffer& leftKernel, const AudioBuffer& rightKernel, std::size_t blockSize,
                       FftEngine* fftEngine);
    ~StereoEqProcessor();

    StereoEqProcessor (const StereoEqProcessor&) = delete;
    StereoEqProcessor& operator= (const StereoEqProcessor&) = delete;

    /** Clears `output` (2 channels of B frames) and writes the filtered first B frames of both input channels. */
    void Process (const AudioBuffer& input, AudioBuffer* output) noexcept;

    /** Forgets every earlier block in both ears, as if just constructed. */
    void ClearState() noexcept;

private:
    FftEngine* fftEngine;
    std::unique_ptr<kavrel::PartitionedFilter> leftFilter;
    std::unique_ptr<kavrel::PartitionedFilter> rightFilter;
    AudioBuffer spectrum;
    AudioBuffer leftOutput;
    AudioBuffer rightOutput;

    void ProcessEar (const AudioChannel& input, kavrel::PartitionedFilter& filter, AudioBuffer& earOutput,
                     AudioChannel& output) noexcept;
};
} // namespace spatial
