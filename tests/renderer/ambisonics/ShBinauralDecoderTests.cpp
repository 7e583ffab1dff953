/*
 * Checks the decoder that filters ambisonic channels with one kernel per channel and sums them
 * into two ears. Most tests stream random blocks through it and compare the result with a plain
 * double-precision convolution of the whole stream, so errors in the history kept between blocks
 * show up as well. The decoder has a symmetric form, where one kernel set serves both ears, and a
 * form with a separate right-ear set. Channel counts that do not match the kernels, clearing, the
 * end of the tail, the small mid-side helper and heap use are tested separately.
 */
#include "renderer/ambisonics/ShBinauralDecoder.h"
#include "renderer/ambisonics/ShMaths.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace spatial
{
namespace
{
constexpr std::size_t kFrames = 64;

// The seed fixes the samples, so equal arguments give equal buffers. Tests use different seeds for
// kernels and input to keep the two unrelated.
AudioBuffer RandomBuffer (std::size_t channels, std::size_t frames, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> sample (-1.0f, 1.0f);
    AudioBuffer buffer (channels, frames);
    for (auto& channel : buffer)
        for (float& s : channel)
            s = sample (generator);
    return buffer;
}

// Ears of a whole stream in double precision: left = sum of x_k * h_k, right = sum of ±x_k * g_k (− for m < 0),
// over the first `channels` channels; a channel that a block lacks is silent in that block.
struct Ears
{
    std::vector<double> left, right;
};

// Needs at least one block, and all blocks must have as many frames as the first. The two kernel
// sets may differ in length, which is why each ear has its own inner loop.
Ears DirectDecode (const std::vector<AudioBuffer>& blocks, std::size_t channels, const AudioBuffer& leftKernels,
                   const AudioBuffer& rightKernels)
{
    const std::size_t frames = blocks.front().GetFrameCount();
    const std::size_t total = blocks.size() * frames;
    Ears ears { std::vector<double> (total, 0.0), std::vector<double> (total, 0.0) };
    // Reads sample n of the joined stream: with blocks of 64 frames, n = 130 is frame 2 of block
    // 2.
    const auto input = [&] (std::size_t k, std::size_t n) {
        const AudioBuffer& block = blocks[n / frames];
        return k < block.GetChannelCount() ? static_cast<double> (block[k][n % frames]) : 0.0;
    };
    for (std::size_t k = 0; k < channels; ++k)
    {
        // Mirroring left and right flips the channels with negative m, such as channels 1 and 4.
        // This sign lets one kernel set serve both ears, and it is applied to a separate right set
        // too.
        const double sign = AcnToOrder (k) < 0 ? -1.0 : 1.0;
        for (std::size_t n = 0; n < total; ++n)
        {
            // The limit j <= n treats everything before the stream as silence, which matches a
            // decoder that has just been built or cleared.
            for (std::size_t j = 0; j < leftKernels.GetFrameCount() && j <= n; ++j)
                ears.left[n] += input (k, n - j) * leftKernels[k][j];
            for (std::size_t j = 0; j < rightKernels.GetFrameCount() && j <= n; ++j)
                ears.right[n] += sign * input (k, n - j) * rightKernels[k][j];
        }
    }
    return ears;
}

// Float rounding of a sum of `terms` products of values uniform in [−1, 1]: such a sum has an RMS of √terms / 3,
// and this allows 6e-6 of that (about 50 float epsilons), room for the transforms' rounding.
double Tolerance (std::size_t terms)
{
    // For example, 4 channels with kernels of 150 frames give 600 terms and a tolerance of about
    // 4.9e-5.
    return 2e-6 * std::sqrt (static_cast<double> (terms));
}

// The decoder carries its history from block to block, so it must be new or just cleared when it
// gets here, and the blocks must run in stream order.
void ExpectStream (ShBinauralDecoder& decoder, const std::vector<AudioBuffer>& blocks, const Ears& expected,
                   double tolerance = 1e-4)
{
    const std::size_t frames = blocks.front().GetFrameCount();
    AudioBuffer output (2, frames);
    for (std::size_t t = 0; t < blocks.size(); ++t)
    {
        decoder.Process (blocks[t], &output);
        for (std::size_t i = 0; i < frames; ++i)
        {
            const std::size_t n = t * frames + i;
            ASSERT_NEAR (output[0][i], expected.left[n], tolerance) << "left, block " << t << ", frame " << i;
            ASSERT_NEAR (output[1][i], expected.right[n], tolerance) << "right, block " << t << ", frame " << i;
        }
    }
}

std::vector<AudioBuffer> RandomBlocks (std::size_t channels, std::size_t count, unsigned seed,
                                       std::size_t frames = kFrames)
{
    std::vector<AudioBuffer> blocks;
    for (std::size_t t = 0; t < count; ++t)
        blocks.push_back (RandomBuffer (channels, frames, seed + static_cast<unsigned> (t)));
    return blocks;
}

TEST (ShBinauralDecoder, EqualsTheDirectDecodeForEveryOrderFormAndBlockSize)
{
    // rightLength 0 is the symmetric form. Blocks of 48 and 100 frames leave the transform longer than two blocks;
    // kernels of several partitions, with a part-filled last one, and kernels shorter than a block.
    struct Case
    {
        const char* name;
        int order;
        std::size_t frames, leftLength, rightLength;
    };
    const Case cases[] {
        { "symmetric, first order, three partitions", 1, 64, 150, 0 },
        { "symmetric, second order, five partitions of 48", 2, 48, 200, 0 },
        { "symmetric, third order, four whole partitions", 3, 64, 256, 0 },
        { "symmetric, third order, kernel shorter than the block", 3, 256, 100, 0 },
        { "symmetric, third order, blocks of 100", 3, 100, 333, 0 },
        { "two sets, first order", 1, 64, 130, 130 },
        { "two sets, second order, right set shorter", 2, 48, 200, 90 },
        { "two sets, third order, right set of eight partitions", 3, 32, 100, 250 },
        { "two sets, third order, blocks of 100", 3, 100, 333, 333 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE (c.name);
        const std::size_t channels = GetAmbisonicChannelCount (c.order);
        const bool twoSets = c.rightLength > 0;
        const AudioBuffer left = RandomBuffer (channels, c.leftLength, 1);
        // In the symmetric form the reference uses the left kernels for both ears, and only the
        // sign in DirectDecode tells the ears apart.
        const AudioBuffer right = twoSets ? RandomBuffer (channels, c.rightLength, 2) : left;
        // The decoder receives a pointer to the engine. Declaring the engine first means it is
        // destroyed last, so it outlives the decoder.
        FftEngine engine (c.frames);
        ShBinauralDecoder decoder = twoSets ? ShBinauralDecoder (left, right, c.frames, &engine)
                                            : ShBinauralDecoder (left, c.frames, &engine);
        EXPECT_EQ (decoder.GetChannelCount(), channels);
        EXPECT_EQ (decoder.HasRightEarSet(), twoSets);
        // The stream runs three blocks past the longest kernel, so every partition meets history and the tail ends.
        const std::size_t longest = std::max (c.leftLength, c.rightLength);
        // The division rounds up: a kernel of 150 frames with blocks of 64 takes 3 blocks, so the
        // stream has 6.
        const auto blocks = RandomBlocks (channels, (longest + c.frames - 1) / c.frames + 3, 10, c.frames);
        ExpectStream (decoder, blocks, DirectDecode (blocks, channels, left, right),
                      Tolerance (channels * longest));
    }
}

TEST (ShBinauralDecoder, ChannelsABlockLacksAreSilentInThatBlock)
{
    FftEngine engine (kFrames);
    const AudioBuffer kernels = RandomBuffer (9, 200, 11);
    ShBinauralDecoder decoder (kernels, kFrames, &engine);
    std::vector<AudioBuffer> blocks;
    // Kernels of 200 frames reach over several blocks, so the short blocks are still heard while
    // later ones play. If a missing channel kept older data in the history instead of silence, the
    // blocks after it would be wrong.
    for (const std::size_t channels : { 9u, 4u, 1u, 9u, 4u, 9u, 9u, 9u })
        blocks.push_back (RandomBuffer (channels, kFrames, 50 + static_cast<unsigned> (blocks.size())));
    ExpectStream (decoder, blocks, DirectDecode (blocks, 9, kernels, kernels));
}

TEST (ShBinauralDecoder, ClearStateStartsTheNextBlockAsANewStream)
{
    struct Case
    {
        const char* name;
        bool twoSets;
    };
    for (const Case c : { Case { "symmetric", false }, Case { "two sets", true } })
    {
        SCOPED_TRACE (c.name);
        FftEngine engine (kFrames);
        const AudioBuffer left = RandomBuffer (4, 150, 12), right = RandomBuffer (4, 150, 13);
        ShBinauralDecoder decoder = c.twoSets ? ShBinauralDecoder (left, right, kFrames, &engine)
                                              : ShBinauralDecoder (left, kFrames, &engine);
        AudioBuffer output (2, kFrames);
        // Fills the history with other sound. The kernels of 150 frames would carry it well into
        // the next blocks, and the reference below knows nothing of it, so any remainder fails the
        // comparison.
        for (const auto& block : RandomBlocks (4, 3, 60))
            decoder.Process (block, &output);
        decoder.ClearState();
        const auto blocks = RandomBlocks (4, 5, 70);
        ExpectStream (decoder, blocks, DirectDecode (blocks, 4, left, c.twoSets ? right : left));
    }
}

TEST (ShBinauralDecoder, SingleChannelsGiveEqualOrOppositeEars)
{
    struct Case
    {
        std::size_t channel;
        float rightSign;
    };
    // Channels 0 and 3 have m of 0 and 1 and sound alike in both ears; channels 1 and 4 have m of
    // −1 and −2 and come out with opposite signs.
    for (const Case c : { Case { 0, 1.0f }, Case { 1, -1.0f }, Case { 3, 1.0f }, Case { 4, -1.0f } })
    {
        FftEngine engine (kFrames);
        // The kernels are a temporary that is gone after this statement, so the decoder must not
        // depend on the caller's buffer later.
        ShBinauralDecoder decoder (RandomBuffer (9, 100, 2), kFrames, &engine);
        AudioBuffer input (9, kFrames), output (2, kFrames);
        input[c.channel] = RandomBuffer (1, kFrames, 3)[0];
        decoder.Process (input, &output);
        for (std::size_t i = 0; i < kFrames; ++i)
            ASSERT_EQ (output[1][i], c.rightSign * output[0][i]) << "channel " << c.channel;
    }
}

TEST (ShBinauralDecoder, FewerInputChannelsThanTheRightSetUseTheLeftSetForBothEars)
{
    FftEngine engine (kFrames);
    const AudioBuffer left = RandomBuffer (9, 70, 6), right = RandomBuffer (9, 70, 7);
    ShBinauralDecoder decoder (left, right, kFrames, &engine);
    const auto blocks = RandomBlocks (4, 4, 30);
    // Four channels arrive for sets of nine, so the reference passes the left kernels twice. Both
    // ears then follow the symmetric rule, and the right set must not be heard.
    ExpectStream (decoder, blocks, DirectDecode (blocks, 4, left, left));
}

TEST (ShBinauralDecoder, InputChannelsBeyondTheFiltersAreLeftOut)
{
    FftEngine engine (kFrames);
    const AudioBuffer kernels = RandomBuffer (4, 90, 8);
    ShBinauralDecoder decoder (kernels, kFrames, &engine);
    const auto blocks = RandomBlocks (16, 4, 40);
    // The reference stops at channel 4, the number of kernels, so anything heard from input
    // channels 4 to 15 would show as an error.
    ExpectStream (decoder, blocks, DirectDecode (blocks, 4, kernels, kernels));
}

TEST (ShBinauralDecoder, SilenceAfterTheTail)
{
    FftEngine engine (kFrames);
    ShBinauralDecoder decoder (RandomBuffer (4, 150, 9), kFrames, &engine);
    AudioBuffer output (2, kFrames);
    decoder.Process (RandomBuffer (4, kFrames, 10), &output);
    const AudioBuffer silence (4, kFrames);
    // The noise fills stream frames 0 to 63, and a kernel of 150 frames extends it to frame 212.
    // The third silent block covers frames 192 to 255, so its frame 20 is the last that can ring,
    // and the block after it must be silent.
    for (int t = 0; t < 3; ++t)
        decoder.Process (silence, &output);
    EXPECT_GT (std::fabs (output[0][0]) + std::fabs (output[0][20]), 0.0f) << "the tail still rings";
    decoder.Process (silence, &output);
    for (std::size_t i = 0; i < kFrames; ++i)
    {
        ASSERT_NEAR (output[0][i], 0.0f, 1e-5f);
        ASSERT_NEAR (output[1][i], 0.0f, 1e-5f);
    }
}

TEST (MidSideToStereo, OmniPlusAndMinusTheLeftFacingChannel)
{
    struct Case
    {
        float w, y, left, right;
    };
    // The ears are half the sum and half the difference of the two channels: 1 and −1 give 0 and
    // 1. These values are exact in binary, so no tolerance is needed.
    for (const Case c : { Case { 1, 1, 1, 0 }, Case { 1, -1, 0, 1 }, Case { 1, 0, 0.5f, 0.5f } })
    {
        AudioBuffer input (2, 5), output (2, 5);
        for (std::size_t i = 0; i < 5; ++i)
        {
            input[0][i] = c.w;
            input[1][i] = c.y;
        }
        MidSideToStereo (input, &output);
        for (std::size_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ (output[0][i], c.left);
            EXPECT_EQ (output[1][i], c.right);
        }
    }
}
TEST (ShBinauralDecoder, ProcessingAllocatesNothing)
{
    FftEngine engine (kFrames);
    // Both decoders share one engine and take turns on it, so neither may rely on what the engine
    // held after its own last call.
    ShBinauralDecoder symmetric (RandomBuffer (16, 256, 1), kFrames, &engine);
    ShBinauralDecoder twoSets (RandomBuffer (16, 256, 2), RandomBuffer (16, 256, 3), kFrames, &engine);
    const AudioBuffer input = RandomBuffer (16, kFrames, 4);
    AudioBuffer output (2, kFrames);
    const std::size_t operations = tessary::test::CountHeapOperations ([&] {
        // Four blocks of 64 frames equal the kernel length of 256, so the count includes blocks
        // with a filled history and not just the first one.
        for (int t = 0; t < 4; ++t)
        {
            symmetric.Process (input, &output);
            twoSets.Process (input, &output);
        }
    });
    EXPECT_EQ (operations, 0u);
}

} // namespace
} // namespace spatial
