/*
 * Renders spherical-harmonic channels to two ears by partitioned convolution in the frequency
 * domain. The constructors cut the kernels into block-long partitions and store their spectra.
 * Each Process call transforms the new input block into a ring of past spectra, sums the products
 * with the kernel partitions, and overlap-adds the inverse transforms into the output. The right
 * ear comes either from its own kernel set or, by left-right symmetry, from the left set. The ring
 * position and the previous inverse transforms carry over between calls, so blocks must arrive in
 * order.
 */
#include "renderer/ambisonics/ShBinauralDecoder.h"

#include "renderer/ambisonics/ShMaths.h"
#include "renderer/buffers/SampleKernels.h"

#include <algorithm>

namespace spatial
{
ShBinauralDecoder::ShBinauralDecoder (std::size_t framesPerBlock, FftEngine* fftEngine, std::size_t channels,
                                      std::size_t longestKernel, bool twoSets)
    : engine (fftEngine),
      framesPerBuffer (framesPerBlock),
      channelCount (channels),
      partitionCount (RoundUpToMultiple (longestKernel, framesPerBlock) / framesPerBlock),
      leftKernelSpectra (partitionCount * channels, fftEngine->GetFftSize()),
      rightKernelSpectra (twoSets ? partitionCount * channels : 0, fftEngine->GetFftSize()),
      inputSpectra (partitionCount * channels, fftEngine->GetFftSize()),
      mirrorSums (2, fftEngine->GetFftSize()),
      earSpectra (2, fftEngine->GetFftSize()),
      earBlocks (4, fftEngine->GetFftSize())
{
    // Channels of negative order change sign when left and right are swapped; they are gathered in
    // sum 1, the others in sum 0.
    for (std::size_t k = 0; k < channels; ++k)
        mirrorSumOfChannel.push_back (AcnToOrder (k) < 0 ? 1 : 0);
}

ShBinauralDecoder::ShBinauralDecoder (const AudioBuffer& shHrirs, std::size_t framesPerBlock, FftEngine* fftEngine)
    : ShBinauralDecoder (framesPerBlock, fftEngine, shHrirs.GetChannelCount(), shHrirs.GetFrameCount(), false)
{
    TransformKernels (shHrirs, false, &leftKernelSpectra);
}

// Only channels found in both sets are used, while the longer set decides the partition count; the
// shorter one is padded with zeros.
ShBinauralDecoder::ShBinauralDecoder (const AudioBuffer& leftShHrirs, const AudioBuffer& rightShHrirs,
                                      std::size_t framesPerBlock, FftEngine* fftEngine)
    : ShBinauralDecoder (framesPerBlock, fftEngine,
                         std::min (leftShHrirs.GetChannelCount(), rightShHrirs.GetChannelCount()),
                         std::max (leftShHrirs.GetFrameCount(), rightShHrirs.GetFrameCount()), true)
{
    TransformKernels (leftShHrirs, false, &leftKernelSpectra);
    TransformKernels (rightShHrirs, true, &rightKernelSpectra);
}

ShBinauralDecoder::ShBinauralDecoder (const AudioBuffer& leftShHrirs, const AudioBuffer& rightShHrirs,
                                      std::size_t framesPerBlock, std::unique_ptr<FftEngine> ownEngine)
    : ShBinauralDecoder (leftShHrirs, rightShHrirs, framesPerBlock, ownEngine.get())
{
    // Moving the pointer does not move the engine, so the raw pointer stored by the delegated
    // constructor stays valid. The parameter keeps the engine alive until then.
    ownedEngine = std::move (ownEngine);
}

void ShBinauralDecoder::TransformKernels (const AudioBuffer& kernels, bool foldMirrorSigns, AudioBuffer* spectra)
{
    const std::size_t length = kernels.GetFrameCount();
    AudioBuffer block (1, framesPerBuffer);
    for (std::size_t k = 0; k < channelCount; ++k)
    {
        // Folding the sign into the right set means that passing the same set for both ears gives
        // the symmetric form's result, apart from rounding.
        const float sign = foldMirrorSigns && AcnToOrder (k) < 0 ? -1.0f : 1.0f;
        for (std::size_t p = 0; p < partitionCount; ++p)
        {
            // Clamping covers kernels that end early. With 100 frames and blocks of 64, partition
            // 1 copies 36 frames and clears 28, and partition 2 copies none and is all zero.
            const std::size_t first = std::min (length, p * framesPerBuffer);
            const std::size_t count = std::min (framesPerBuffer, length - first);
            std::copy_n (kernels[k].begin() + first, count, block[0].begin());
            std::fill (block[0].begin() + count, block[0].end(), 0.0f);
            AudioChannel& spectrum = (*spectra)[p * channelCount + k];
            engine->ForwardTransform (block[0], &spectrum);
            // The inverse transform's scale is applied once here, so Process does not have to
            // scale each block.
            ScaleSamples (spectrum.GetFrameCount(), sign * engine->GetInverseScale(), spectrum.begin(),
                          spectrum.begin());
        }
    }
}

void ShBinauralDecoder::ClearState()
{
    // The kernel spectra stay. The ring position and currentHalf need no reset, since every slot
    // is now equally silent.
    inputSpectra.Clear();
    earBlocks.Clear();
}

void ShBinauralDecoder::Process (const AudioBuffer& input, AudioBuffer* output)
{
    TransformInput (input);
    // The right set takes part only if the input has exactly channelCount channels; otherwise both
    // ears are derived from the left set.
    SumProducts (HasRightEarSet() && input.GetChannelCount() == channelCount);
    WriteEars (output);
}

void ShBinauralDecoder::TransformInput (const AudioBuffer& input)
{
    // The ring runs backwards, so slot newestSlot + p, wrapped, holds the input from p blocks ago.
    // With 3 partitions the position goes 0, 2, 1, 0.
    newestSlot = (newestSlot + partitionCount - 1) % partitionCount;
    const std::size_t present = std::min (input.GetChannelCount(), channelCount);
    const std::size_t slot = newestSlot * channelCount;
    for (std::size_t k = 0; k < channelCount; ++k)
    {
        AudioChannel& spectrum = inputSpectra[slot + k];
        if (k < present)
            engine->ForwardTransform (input[k], &spectrum);
        else
            spectrum.Clear();
    }
}

void ShBinauralDecoder::SumProducts (bool useRightSet)
{
    // Both forms accumulate two spectra per block; the symmetric one splits the left set's products by the sign
    // the mirror gives them, so each product is computed once for both ears.
    AudioBuffer& sums = useRightSet ? earSpectra : mirrorSums;
    sums.Clear();
    for (std::size_t p = 0; p < partitionCount; ++p)
    {
        // Partition p of a kernel starts p blocks into it, so it is paired with the input that
        // arrived p blocks earlier.
        const std::size_t slot = ((newestSlot + p) % partitionCount) * channelCount;
        const std::size_t partition = p * channelCount;
        for (std::size_t k = 0; k < channelCount; ++k)
        {
            const AudioChannel& spectrum = inputSpectra[slot + k];
            const AudioChannel& leftKernel = leftKernelSpectra[partition + k];
            if (useRightSet)
            {
                engine->MultiplyAccumulate (spectrum, leftKernel, &sums[0]);
                engine->MultiplyAccumulate (spectrum, rightKernelSpectra[partition + k], &sums[1]);
            }
            else
                engine->MultiplyAccumulate (spectrum, leftKernel, &sums[mirrorSumOfChannel[k]]);
        }
    }
    if (useRightSet)
        return;
    const std::size_t n = engine->GetFftSize();
    // The ears share the sum of the unchanged channels and take the negative-order sum with
    // opposite signs, so one adds the two sums and the other subtracts.
    AddSamples (n, mirrorSums[0].begin(), mirrorSums[1].begin(), earSpectra[0].begin());
    SubtractSamples (n, mirrorSums[1].begin(), mirrorSums[0].begin(), earSpectra[1].begin());
}

void ShBinauralDecoder::WriteEars (AudioBuffer* output)
{
    // Each block's inverse transform spans 2B frames: its first B are this block's, its last B overlap the next.
    currentHalf = 1 - currentHalf;
    for (std::size_t ear = 0; ear < 2; ++ear)
    {
        AudioChannel& newest = earBlocks[2 * ear + currentHalf];
        const AudioChannel& previous = earBlocks[2 * ear + 1 - currentHalf];
        engine->InverseTransform (earSpectra[ear], &newest);
        AddSamples (framesPerBuffer, newest.begin(), previous.begin() + framesPerBuffer, (*output)[ear].begin());
    }
}

// Computes left = (mid + side) / 2 and right = (mid − side) / 2, so 0.6 and 0.2 become 0.4 and
// 0.2. The output must be a different buffer from the input, because left is finished before right
// reads input[0].
void MidSideToStereo (const AudioBuffer& input, AudioBuffer* output)
{
    AudioChannel& left = (*output)[0];
    AudioChannel& right = (*output)[1];
    left = input[0];
    left += input[1];
    ScaleSamples (left.GetFrameCount(), 0.5f, left.begin(), left.begin());
    right = input[0];
    right -= input[1];
    ScaleSamples (right.GetFrameCount(), 0.5f, right.begin(), right.begin());
}
} // namespace spatial
