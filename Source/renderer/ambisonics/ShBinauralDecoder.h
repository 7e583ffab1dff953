// Binaural decoding of an ambisonic field by per-channel convolution with spherical-harmonic HRIRs.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/convolution/FftEngine.h"
#include "renderer/convolution/PartitionedConvolver.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace spatial
{
/** Decodes an ambisonic field (ACN, SN3D) to two ears: every channel is convolved with its SH-HRIR and summed per
    ear. The right ear takes the same results with the sign of every channel of negative order m flipped (the
    left-right mirror), from the left-ear set (symmetric form) or from a separate right-ear set that holds the
    right ear's responses mirrored to the left side (two-set form).

    Construct off the audio thread (it transforms the kernels with the engine, which must not be in use then);
    Process runs on the audio thread, allocates nothing and keeps the convolvers' history between blocks.
*/
class ShBinauralDecoder
{
public:
    /** Symmetric form: one convolver per channel of the SH-HRIR buffer (its frame count is the kernel length). */
    ShBinauralDecoder (const AudioBuffer& shHrirs, std::size_t framesPerBlock, FftEngine* fftEngine);

    /** Two-set form; the right buffer has at least as many channels as the left one. */
    ShBinauralDecoder (const AudioBuffer& leftShHrirs, const AudioBuffer& rightShHrirs, std::size_t framesPerBlock,
                       FftEngine* fftEngine);

    /** Two-set form with an engine of its own, kept for as long as the decoder lives: for sets made while the
        engine that other decoders use is busy on the audio thread. */
    ShBinauralDecoder (const AudioBuffer& leftShHrirs, const AudioBuffer& rightShHrirs, std::size_t framesPerBlock,
                       std::unique_ptr<FftEngine> ownEngine);

    /** Clears the two-channel output and writes the decode of one block. Channels beyond the convolvers are left
        out; the right-ear set is used only when it has exactly as many convolvers as the input has channels. */
    void Process (const AudioBuffer& input, AudioBuffer* output);

    /** Forgets the signal heard so far (the convolvers' history and overlap); the filters stay. Not while
        Process runs. */
    void ClearState();

    std::size_t GetChannelCount() const { return leftFilters.size(); }
    bool HasRightEarSet() const { return ! rightFilters.empty(); }

private:
    std::unique_ptr<FftEngine> ownedEngine;
    FftEngine* engine;
    std::vector<std::unique_ptr<PartitionedConvolver>> leftFilters;
    AudioBuffer spectrum;
    AudioBuffer leftBlock;
    std::vector<std::unique_ptr<PartitionedConvolver>> rightFilters;
    AudioBuffer rightBlock;
};

/** The plain two-channel decode used for loudspeakers: left = (W + Y) / 2, right = (W − Y) / 2. */
void MidSideToStereo (const AudioBuffer& input, AudioBuffer* output);
} // namespace spatial
