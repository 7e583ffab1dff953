// Binaural decoding of an ambisonic field by per-channel convolution with spherical-harmonic HRIRs.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/convolution/FftEngine.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace spatial
{
/** Decodes an ambisonic field (ACN, SN3D) to two ears: every channel is convolved with its SH-HRIR and summed per
    ear. The right ear takes the same results with the sign of every channel of negative order m flipped (the
    left-right mirror), from the left-ear set (symmetric form) or from a separate right-ear set that holds the
    right ear's responses mirrored to the left side (two-set form).

    Uniformly partitioned convolution in the frequency domain: each input channel is transformed once per block
    into a delay line of spectra that both ears read, the products over channels and partitions are summed per
    ear, and only those sums go back to the time domain (two inverse transforms per block in either form).

    Construct off the audio thread (it transforms the kernels with the engine, which must not be in use then);
    Process runs on the audio thread, allocates nothing and keeps the history between blocks.
*/
class ShBinauralDecoder
{
public:
    /** Symmetric form: one SH-HRIR per channel of the buffer (its frame count is the kernel length). */
    ShBinauralDecoder (const AudioBuffer& shHrirs, std::size_t framesPerBlock, FftEngine* fftEngine);

    /** Two-set form; channels beyond the smaller set's count are left out. */
    ShBinauralDecoder (const AudioBuffer& leftShHrirs, const AudioBuffer& rightShHrirs, std::size_t framesPerBlock,
                       FftEngine* fftEngine);

    /** Two-set form with an engine of its own, kept for as long as the decoder lives: for sets made while the
        engine that other decoders use is busy on the audio thread. */
    ShBinauralDecoder (const AudioBuffer& leftShHrirs, const AudioBuffer& rightShHrirs, std::size_t framesPerBlock,
                       std::unique_ptr<FftEngine> ownEngine);

    /** Writes the decode of one block of framesPerBlock frames to the output's first two channels. Input
        channels beyond the decoder's are left out, missing ones are silent; the right-ear set is used only when
        the input has exactly as many channels as the decoder. */
    void Process (const AudioBuffer& input, AudioBuffer* output);

    /** Forgets the signal heard so far (the input spectra and the overlap); the filters stay. Not while
        Process runs. */
    void ClearState();

    std::size_t GetChannelCount() const { return channelCount; }
    bool HasRightEarSet() const { return rightKernelSpectra.GetChannelCount() > 0; }

private:
    std::unique_ptr<FftEngine> ownedEngine;
    FftEngine* engine;
    std::size_t framesPerBuffer;
    std::size_t channelCount;
    std::size_t partitionCount;
    // Spectrum of partition p of channel k at p × channelCount + k, scaled by 1 / N ahead of the products.
    AudioBuffer leftKernelSpectra;
    // The same for the right-ear set with every negative-order channel's sign folded in; empty when symmetric.
    AudioBuffer rightKernelSpectra;
    // A ring of partitionCount slots of channelCount input spectra; the newest slot holds the current block.
    AudioBuffer inputSpectra;
    std::size_t newestSlot = 0;
    // Symmetric form: the sums over the channels of m >= 0 and over those of m < 0; left = first + second,
    // right = first - second. mirrorSumOfChannel[k] is the sum channel k adds to.
    AudioBuffer mirrorSums;
    std::vector<std::size_t> mirrorSumOfChannel;
    AudioBuffer earSpectra;
    // Each ear's inverse transform, ear e of half h at 2e + h: this block's and the previous one's for overlap.
    AudioBuffer earBlocks;
    std::size_t currentHalf = 0;

    ShBinauralDecoder (std::size_t framesPerBlock, FftEngine* fftEngine, std::size_t channels,
                       std::size_t longestKernel, bool twoSets);

    void TransformKernels (const AudioBuffer& kernels, bool foldMirrorSigns, AudioBuffer* spectra);
    void TransformInput (const AudioBuffer& input);
    void SumProducts (bool useRightSet);
    void WriteEars (AudioBuffer* output);
};

/** The plain two-channel decode used for loudspeakers: left = (W + Y) / 2, right = (W − Y) / 2. */
void MidSideToStereo (const AudioBuffer& input, AudioBuffer* output);
} // namespace spatial
