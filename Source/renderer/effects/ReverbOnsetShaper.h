// The first 6144 samples of the reverberation: the delayed input convolved with band-shaped noise kernels.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/buffers/DelayLine.h"
#include "renderer/convolution/FftEngine.h"
#include "renderer/convolution/PartitionedConvolver.h"
#include "renderer/effects/ReverbNoise.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

namespace spatial
{
/**
    One pending rebuild of both onset kernels for a set of RT60 values: each Step writes the next
    block-sized partition of the left and right kernel (noise × envelope per band, summed).
*/
class OnsetUpdateJob
{
public:
    OnsetUpdateJob(std::size_t framesPerBuffer, int sampleRate, const AudioBuffer* polynomialCurves,
                   const AudioBuffer* tabulatedCurves);

    /** Restarts the job at partition 0 for new RT60 values. */
    void SetRt60Values(const float* rt60);
    /** A gain that is not finite counts as 0. */
    void SetGain(float newGain) { gain = std::isfinite(newGain) ? newGain : 0.0f; }
    std::size_t GetPosition() const { return position; }

    /** Writes the next partition into the two outputs and returns true; false (and back to the start) once
        the whole kernel is written. */
    bool Step(const std::vector<AudioBuffer>& noiseSet1, const std::vector<AudioBuffer>& noiseSet2,
              AudioChannel* leftPartition, AudioChannel* rightPartition);

private:
    struct Band
    {
        int curveIndex = -1;
        float envelope = 0.0f;
        float decay = 0.0f;
    };

    std::size_t framesPerBuffer;
    int sampleRate;
    std::size_t bandCount;
    std::size_t position = 0;
    std::size_t endPosition;
    float gain = 1.0f;
    std::array<Band, kRt60BandCount> bands{};
    AudioBuffer gainedNoise;
    AudioBuffer envelope;
    const AudioBuffer* polynomialCurves;
    const AudioBuffer* tabulatedCurves;
};

/**
    Renders the reverb's onset: the mono input, delayed by 1024 frames, convolved with a left and a right
    kernel of RoundUpToMultiple (6144, block) samples. Update starts a rebuild of both kernels that proceeds
    one partition per block; up to 12 rebuilds run at once and a 13th restarts the oldest.

    Everything is allocated at construction (off the audio thread); Update and Process run on the audio thread
    and allocate nothing. The FFT engine (made for the same block size) is lent, not owned, and must not be
    used by another thread during Process.
*/
class ReverbOnsetShaper
{
public:
    static constexpr std::size_t kJobCount = 12;
    static constexpr std::size_t kInputDelay = 1024;

    ReverbOnsetShaper(int sampleRate, std::size_t framesPerBuffer, FftEngine* fftEngine);

    /** Starts a rebuild of both kernels for nine RT60 values (seconds) and an output gain. Times that are zero,
        negative or not finite count as 0, a gain that is not finite as 0. */
    void Update(const float* rt60, float gain);

    /** Reads input channel 0 (one block), writes the left onset into output channel 0 and the right into 1. */
    void Process(const AudioBuffer& input, AudioBuffer* output);

    std::size_t GetKernelLength() const { return kernelLength; }
    std::size_t GetActiveJobCount() const { return activeJobs; }

private:
    void GenerateNoiseCurves();
    void GenerateEnvelopes();

    FftEngine* fftEngine;
    int sampleRate;
    std::size_t framesPerBuffer;
    std::size_t kernelLength;
    std::vector<AudioBuffer> noiseSet1;
    std::vector<AudioBuffer> noiseSet2;
    AudioBuffer polynomialCurves;
    AudioBuffer tabulatedCurves;
    PartitionedConvolver leftConvolver;
    PartitionedConvolver rightConvolver;
    DelayLine delayLine;
    std::size_t activeJobs = 0;
    std::array<std::unique_ptr<OnsetUpdateJob>, kJobCount> jobs;
    AudioBuffer partitions;
    AudioBuffer spectrum;
};
} // namespace spatial
