/*
 * Checks that a stream cut into fixed-size blocks and joined again comes out unchanged, and that
 * crossfades give the expected values. The splitter gets its buffers through a callback and hands
 * the filled one back in the same call. The joiner pulls filled blocks through a callback of its
 * own and stops when that returns null. Deques connect the two sides: splitter callbacks append
 * copies and joiner callbacks pop them in the same order. Chunk lengths differ from the block
 * length, so block edges fall inside chunks.
 */
#include "renderer/buffers/BlockJoiner.h"
#include "renderer/buffers/BlockSplitter.h"
#include "renderer/buffers/Crossfade.h"
#include "renderer/buffers/SampleConversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace
{
using spatial::AudioBuffer;

/** Supplies empty buffers from a pool and keeps copies of the buffers handed back, in order. */
struct BufferPool
{
    std::size_t channels;
    std::size_t frames;
    // Buffers the supplier may still hand out. At zero it returns null, and a test can raise the
    // number later to let the supply resume.
    std::size_t available;
    std::deque<AudioBuffer> filled;
    // This one buffer is lent out again and again, which is why filled has to hold copies: stored
    // pointers would all show the newest block.
    AudioBuffer working;

    BufferPool (std::size_t channelCount, std::size_t frameCount, std::size_t limit = SIZE_MAX)
        : channels (channelCount), frames (frameCount), available (limit), working (channelCount, frameCount)
    {
    }

    // The returned callback captures this, so the pool must stay alive and in place for as long as
    // a splitter uses it. A full block is stored even when no empty buffer can be given in return.
    spatial::BlockSplitter::Supplier Supplier()
    {
        return [this] (AudioBuffer* full) -> AudioBuffer* {
            if (full != nullptr)
                filled.push_back (*full);
            if (available == 0)
                return nullptr;
            --available;
            // The full buffer is this same one, so clearing must come after the copy above. It
            // also keeps samples of the previous block out of a partly filled one.
            working.Clear();
            return &working;
        };
    }
};

TEST (BlockSplitter, FillsBlocksAcrossChunks)
{
    BufferPool pool (2, 256);
    spatial::BlockSplitter splitter (2, 256, pool.Supplier());
    std::vector<float> input (2 * 300);
    for (std::size_t f = 0; f < 300; ++f)
    {
        input[2 * f] = static_cast<float> (f);
        input[2 * f + 1] = -static_cast<float> (f);
    }

    // The position counts frames per channel, not samples. These 100 frames are 200 interleaved
    // values, which is why the next call starts 200 values further on.
    splitter.AddInterleaved (input.data(), 2, 100);
    EXPECT_EQ (splitter.GetBlockPosition(), 100u);
    EXPECT_TRUE (pool.filled.empty());

    splitter.AddInterleaved (input.data() + 200, 2, 200);
    // 100 + 200 = 300 frames fill one block of 256 and leave 44 in the second. Frames 99 and 100
    // of the first block lie on either side of the seam between the two calls.
    ASSERT_EQ (pool.filled.size(), 1u);
    EXPECT_EQ (splitter.GetBlockPosition(), 44u);
    const auto& first = pool.filled.front();
    EXPECT_EQ (first[0][99], 99.0f);
    EXPECT_EQ (first[0][100], 100.0f);
    EXPECT_EQ (first[1][255], -255.0f);

    // Flush returns the number of frames that were missing, 256 - 44 = 212, and hands the block
    // back with silence after frame 43. With no block begun, a second Flush returns 0 and hands
    // nothing back.
    EXPECT_EQ (splitter.Flush(), 212u);
    ASSERT_EQ (pool.filled.size(), 2u);
    EXPECT_EQ (pool.filled.back()[0][43], 299.0f);
    EXPECT_EQ (pool.filled.back()[0][44], 0.0f);
    EXPECT_EQ (pool.filled.back()[1][255], 0.0f);
    EXPECT_EQ (splitter.Flush(), 0u);
}

TEST (BlockSplitter, DropsTheRestWhenNoBufferComes)
{
    // The limit of 1 means the first four samples fill the only buffer. No replacement comes, so
    // samples 5 to 10 are dropped and the position stays 0.
    BufferPool pool (1, 4, 1);
    spatial::BlockSplitter splitter (1, 4, pool.Supplier());
    const float input[10] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
    // The temporary vector of row pointers lives until the end of the full expression, which is
    // long enough for the call.
    splitter.AddPlanar<float> (std::vector<const float*> { input }.data(), 1, 10);
    ASSERT_EQ (pool.filled.size(), 1u);
    EXPECT_EQ (pool.filled.front()[0][3], 4.0f);
    EXPECT_EQ (splitter.GetBlockPosition(), 0u);
    EXPECT_EQ (splitter.Flush(), 0u);

    pool.available = 1;
    splitter.AddPlanar<float> (std::vector<const float*> { input }.data(), 1, 2);
    EXPECT_EQ (splitter.GetBlockPosition(), 2u);
    // Clear throws away the two frames begun here without handing them back. The pool therefore
    // still holds just the one block from before.
    splitter.Clear();
    EXPECT_EQ (splitter.GetBlockPosition(), 0u);
    EXPECT_EQ (splitter.Flush(), 0u);
    EXPECT_EQ (pool.filled.size(), 1u);
}

TEST (BlockJoiner, TakesAcrossBuffersAndStopsWhenNoneIsReady)
{
    std::deque<AudioBuffer> ready;
    for (int b = 0; b < 2; ++b)
    {
        AudioBuffer buffer (2, 256);
        for (std::size_t i = 0; i < 256; ++i)
        {
            // Dividing by 1024 keeps the ramp below full scale (the highest value is 511 / 1024),
            // so the 16-bit export does not clamp and neighbouring frames stay distinct.
            buffer[0][i] = static_cast<float> (b * 256 + static_cast<int> (i)) / 1024.0f;
            buffer[1][i] = -buffer[0][i];
        }
        ready.push_back (std::move (buffer));
    }
    AudioBuffer current;
    spatial::BlockJoiner joiner ([&]() -> const AudioBuffer* {
        if (ready.empty())
            return nullptr;
        // The joiner reads through the returned pointer over several calls, so the block is moved
        // out of the queue into a variable that outlives the callback. The next request replaces
        // it, so the joiner must be finished with the old block by then.
        current = std::move (ready.front());
        ready.pop_front();
        return &current;
    });

    std::vector<std::int16_t> out (2 * 600);
    // 300 frames use up the first block and 44 frames of the second. Of the 512 frames queued, 212
    // remain, so the next request for 600 comes back short and the one after it gets 0.
    EXPECT_EQ (joiner.TakeInterleaved (out.data(), 2, 300), 300u);
    EXPECT_EQ (joiner.GetBlockPosition(), 44u);
    EXPECT_EQ (out[2 * 299], spatial::FloatSampleToInt16 (299.0f / 1024.0f));
    EXPECT_EQ (out[2 * 299 + 1], spatial::FloatSampleToInt16 (-299.0f / 1024.0f));

    EXPECT_EQ (joiner.TakeInterleaved (out.data(), 2, 600), 212u);
    EXPECT_EQ (joiner.TakeInterleaved (out.data(), 2, 10), 0u);
    joiner.Clear();
    EXPECT_EQ (joiner.GetBlockPosition(), 0u);
}

TEST (BlockJoiner, ProviderWithNothingGivesNothing)
{
    spatial::BlockJoiner joiner ([]() -> const AudioBuffer* { return nullptr; });
    float left[4], right[4];
    float* rows[2] = { left, right };
    EXPECT_EQ (joiner.TakePlanar (rows, 2, 4), 0u);
}

/** Splits a stream in random chunks and joins it back in other random chunks. */
template <typename AddChunk, typename TakeChunk>
void RoundTrip (std::size_t channels, std::size_t blockFrames, unsigned seed, AddChunk&& add, TakeChunk&& take)
{
    std::mt19937 random (seed);
    // Chunks run from 0 to three blocks inclusive, so empty calls and calls that span several
    // blocks both occur. An empty chunk leaves done unchanged and the loop simply draws again.
    std::uniform_int_distribution<std::size_t> chunk (0, 3 * blockFrames);
    // The length is a whole number of blocks. No Flush follows, so the last block has to be handed
    // back as soon as it is full.
    const std::size_t total = 40 * blockFrames;

    std::deque<AudioBuffer> blocks;
    AudioBuffer working (channels, blockFrames);
    spatial::BlockSplitter splitter (channels, blockFrames, [&] (AudioBuffer* full) {
        if (full != nullptr)
            blocks.push_back (*full);
        // The buffer is lent out again without clearing. That works here because a block is
        // overwritten completely before it is copied.
        return &working;
    });
    for (std::size_t done = 0; done < total;)
    {
        const auto n = std::min (chunk (random), total - done);
        add (splitter, done, n);
        done += n;
    }

    AudioBuffer current;
    spatial::BlockJoiner joiner ([&]() -> const AudioBuffer* {
        if (blocks.empty())
            return nullptr;
        current = std::move (blocks.front());
        blocks.pop_front();
        return &current;
    });
    for (std::size_t done = 0; done < total;)
    {
        const auto n = std::min (chunk (random), total - done);
        ASSERT_EQ (take (joiner, done, n), n) << "seed " << seed;
        done += n;
    }
}

TEST (BlockAdaptation, SplitThenJoinGivesTheStreamBackExactly)
{
    for (unsigned seed = 1; seed <= 20; ++seed)
    {
        // Channel counts run from 1 to 4 and block lengths from 6 to 64 over the twenty seeds.
        // Seed 1 gives 2 channels and 8 frames, seed 20 gives 1 channel and 13 frames (140 % 64 =
        // 12, plus 1).
        const std::size_t channels = 1 + seed % 4;
        const std::size_t blockFrames = 1 + seed * 7 % 64;
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> value (-1.0f, 1.0f);
        std::vector<float> stream (channels * 40 * blockFrames);
        for (auto& sample : stream)
            sample = value (random);

        // The fill value 7 lies outside the range of the stream, so a sample that was never
        // written shows up in the comparison. Exact equality is fair because floats are only
        // copied on this path.
        std::vector<float> interleavedBack (stream.size(), 7.0f);
        RoundTrip (
            channels, blockFrames, seed,
            [&] (spatial::BlockSplitter& s, std::size_t at, std::size_t n) {
                s.AddInterleaved (stream.data() + at * channels, channels, n);
            },
            [&] (spatial::BlockJoiner& j, std::size_t at, std::size_t n) {
                return j.TakeInterleaved (interleavedBack.data() + at * channels, channels, n);
            });
        ASSERT_EQ (interleavedBack, stream) << "interleaved, seed " << seed;

        // The same stream as planar rows.
        const std::size_t frames = 40 * blockFrames;
        std::vector<std::vector<float>> rows (channels, std::vector<float> (frames));
        std::vector<std::vector<float>> rowsBack (channels, std::vector<float> (frames, 7.0f));
        for (std::size_t f = 0; f < frames; ++f)
            for (std::size_t k = 0; k < channels; ++k)
                rows[k][f] = stream[f * channels + k];
        // The other seed gives the planar pass its own chunk lengths, while the samples stay the
        // same.
        RoundTrip (
            channels, blockFrames, seed + 100,
            [&] (spatial::BlockSplitter& s, std::size_t at, std::size_t n) {
                std::vector<const float*> pointers;
                for (auto& row : rows)
                    pointers.push_back (row.data() + at);
                s.AddPlanar (pointers.data(), channels, n);
            },
            [&] (spatial::BlockJoiner& j, std::size_t at, std::size_t n) {
                std::vector<float*> pointers;
                for (auto& row : rowsBack)
                    pointers.push_back (row.data() + at);
                return j.TakePlanar (pointers.data(), channels, n);
            });
        ASSERT_EQ (rowsBack, rows) << "planar, seed " << seed;
    }
}

TEST (BlockAdaptation, Int16StreamSplitsIntoItsFloatValues)
{
    std::vector<std::int16_t> stream (2 * 50);
    for (std::size_t i = 0; i < stream.size(); ++i)
        stream[i] = static_cast<std::int16_t> (static_cast<int> (i * 661) - 32768);
    std::deque<AudioBuffer> blocks;
    AudioBuffer working (2, 16);
    spatial::BlockSplitter splitter (2, 16, [&] (AudioBuffer* full) {
        if (full != nullptr)
            blocks.push_back (*full);
        return &working;
    });
    splitter.AddInterleaved (stream.data(), 2, 7);
    splitter.AddInterleaved (stream.data() + 14, 2, 43);
    // 50 frames are three blocks of 16 plus 2 frames, so the fourth block arrives only through
    // Flush. Frame 49 is then frame 1 of block 3.
    splitter.Flush();
    ASSERT_EQ (blocks.size(), 4u);
    for (std::size_t f = 0; f < 50; ++f)
        for (std::size_t k = 0; k < 2; ++k)
            ASSERT_EQ (blocks[f / 16][k][f % 16], spatial::Int16SampleToFloat (stream[2 * f + k]));
}

TEST (Crossfade, RampsAndEndpoints)
{
    const auto ramps = spatial::MakeCrossfadeRamps (4);
    ASSERT_EQ (ramps.GetChannelCount(), 2u);
    // The rising ramp is i / 4 and the falling one is 1 - i / 4. The fade starts exactly at 0 and
    // 1 but stops one step short of the other end, which belongs to the frame after the block.
    const float rising[4] = { 0.0f, 0.25f, 0.5f, 0.75f };
    const float falling[4] = { 1.0f, 0.75f, 0.5f, 0.25f };
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (ramps[0][i], rising[i]);
        EXPECT_EQ (ramps[1][i], falling[i]);
    }

    // fadeOut has one channel more than the output, and that channel is ignored. Its channel 0 is
    // left silent, so output channel 0 shows the rising ramp alone. In channel 1, frame 1 gives 2
    // * 0.25 - 4 * 0.75 = -2.5.
    AudioBuffer fadeIn (2, 4), fadeOut (3, 4), output (2, 4);
    for (std::size_t i = 0; i < 4; ++i)
    {
        fadeIn[0][i] = 1.0f;
        fadeIn[1][i] = 2.0f;
        fadeOut[1][i] = -4.0f;
    }
    spatial::Crossfade (ramps, fadeIn, fadeOut, &output);
    for (std::size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (output[0][i], rising[i]);
        EXPECT_EQ (output[1][i], 2.0f * rising[i] - 4.0f * falling[i]);
    }

    const auto longRamps = spatial::MakeCrossfadeRamps (256);
    EXPECT_EQ (longRamps[1][0], 1.0f);
    EXPECT_FLOAT_EQ (longRamps[0][255], 255.0f / 256.0f);
    EXPECT_FLOAT_EQ (longRamps[1][255], 1.0f / 256.0f);
}
} // namespace
