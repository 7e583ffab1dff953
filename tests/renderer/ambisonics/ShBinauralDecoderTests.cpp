#include "renderer/ambisonics/ShBinauralDecoder.h"
#include "renderer/ambisonics/ShMaths.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace spatial
{
namespace
{
constexpr std::size_t kFrames = 64;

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

// Ears of a whole stream in double precision: left = sum of x_k * h_k, right = sum of ±x_k * g_k (− for m < 0).
struct Ears
{
    std::vector<double> left, right;
};

Ears DirectDecode (const std::vector<AudioBuffer>& blocks, std::size_t channels, const AudioBuffer& leftKernels,
                   const AudioBuffer& rightKernels)
{
    const std::size_t total = blocks.size() * kFrames;
    Ears ears { std::vector<double> (total, 0.0), std::vector<double> (total, 0.0) };
    for (std::size_t k = 0; k < channels; ++k)
    {
        const double sign = AcnToOrder (k) < 0 ? -1.0 : 1.0;
        for (std::size_t n = 0; n < total; ++n)
            for (std::size_t j = 0; j < leftKernels.GetFrameCount() && j <= n; ++j)
            {
                const double x = blocks[(n - j) / kFrames][k][(n - j) % kFrames];
                ears.left[n] += x * leftKernels[k][j];
                ears.right[n] += sign * x * rightKernels[k][j];
            }
    }
    return ears;
}

void ExpectStream (ShBinauralDecoder& decoder, const std::vector<AudioBuffer>& blocks, const Ears& expected)
{
    AudioBuffer output (2, kFrames);
    for (std::size_t t = 0; t < blocks.size(); ++t)
    {
        decoder.Process (blocks[t], &output);
        for (std::size_t i = 0; i < kFrames; ++i)
        {
            ASSERT_NEAR (output[0][i], expected.left[t * kFrames + i], 1e-4) << "left, block " << t << ", frame " << i;
            ASSERT_NEAR (output[1][i], expected.right[t * kFrames + i], 1e-4) << "right, block " << t << ", frame " << i;
        }
    }
}

std::vector<AudioBuffer> RandomBlocks (std::size_t channels, std::size_t count, unsigned seed)
{
    std::vector<AudioBuffer> blocks;
    for (std::size_t t = 0; t < count; ++t)
        blocks.push_back (RandomBuffer (channels, kFrames, seed + static_cast<unsigned> (t)));
    return blocks;
}

TEST (ShBinauralDecoder, SymmetricFormMirrorsTheLeftEarForTheRight)
{
    for (const std::size_t channels : { 4u, 9u, 16u })
    {
        FftEngine engine (kFrames);
        const AudioBuffer kernels = RandomBuffer (channels, 150, 1);
        ShBinauralDecoder decoder (kernels, kFrames, &engine);
        EXPECT_EQ (decoder.GetChannelCount(), channels);
        EXPECT_FALSE (decoder.HasRightEarSet());
        const auto blocks = RandomBlocks (channels, 6, 10);
        ExpectStream (decoder, blocks, DirectDecode (blocks, channels, kernels, kernels));
    }
}

TEST (ShBinauralDecoder, SingleChannelsGiveEqualOrOppositeEars)
{
    struct Case
    {
        std::size_t channel;
        float rightSign;
    };
    for (const Case c : { Case { 0, 1.0f }, Case { 1, -1.0f }, Case { 3, 1.0f }, Case { 4, -1.0f } })
    {
        FftEngine engine (kFrames);
        ShBinauralDecoder decoder (RandomBuffer (9, 100, 2), kFrames, &engine);
        AudioBuffer input (9, kFrames), output (2, kFrames);
        input[c.channel] = RandomBuffer (1, kFrames, 3)[0];
        decoder.Process (input, &output);
        for (std::size_t i = 0; i < kFrames; ++i)
            ASSERT_EQ (output[1][i], c.rightSign * output[0][i]) << "channel " << c.channel;
    }
}

TEST (ShBinauralDecoder, TwoSetFormTakesTheRightEarFromItsOwnSet)
{
    FftEngine engine (kFrames);
    const AudioBuffer left = RandomBuffer (9, 130, 4), right = RandomBuffer (9, 130, 5);
    ShBinauralDecoder decoder (left, right, kFrames, &engine);
    EXPECT_TRUE (decoder.HasRightEarSet());
    const auto blocks = RandomBlocks (9, 5, 20);
    ExpectStream (decoder, blocks, DirectDecode (blocks, 9, left, right));
}

TEST (ShBinauralDecoder, FewerInputChannelsThanTheRightSetUseTheLeftSetForBothEars)
{
    FftEngine engine (kFrames);
    const AudioBuffer left = RandomBuffer (9, 70, 6), right = RandomBuffer (9, 70, 7);
    ShBinauralDecoder decoder (left, right, kFrames, &engine);
    const auto blocks = RandomBlocks (4, 4, 30);
    ExpectStream (decoder, blocks, DirectDecode (blocks, 4, left, left));
}

TEST (ShBinauralDecoder, InputChannelsBeyondTheFiltersAreLeftOut)
{
    FftEngine engine (kFrames);
    const AudioBuffer kernels = RandomBuffer (4, 90, 8);
    ShBinauralDecoder decoder (kernels, kFrames, &engine);
    const auto blocks = RandomBlocks (16, 4, 40);
    ExpectStream (decoder, blocks, DirectDecode (blocks, 4, kernels, kernels));
}

TEST (ShBinauralDecoder, SilenceAfterTheTail)
{
    FftEngine engine (kFrames);
    ShBinauralDecoder decoder (RandomBuffer (4, 150, 9), kFrames, &engine);
    AudioBuffer output (2, kFrames);
    decoder.Process (RandomBuffer (4, kFrames, 10), &output);
    const AudioBuffer silence (4, kFrames);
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
    ShBinauralDecoder symmetric (RandomBuffer (16, 256, 1), kFrames, &engine);
    ShBinauralDecoder twoSets (RandomBuffer (16, 256, 2), RandomBuffer (16, 256, 3), kFrames, &engine);
    const AudioBuffer input = RandomBuffer (16, kFrames, 4);
    AudioBuffer output (2, kFrames);
    const std::size_t operations = tessary::test::CountHeapOperations ([&] {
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
