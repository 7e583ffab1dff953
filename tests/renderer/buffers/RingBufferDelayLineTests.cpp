/*
 * Tests a ring buffer that turns one block size into another, and a delay line that reads blocks
 * back from the past. The ring tests write numbered frames, so a lost, repeated or reordered frame
 * shows up as a wrong number. The delay tests write the same blocks to the line and to a plain,
 * ever-growing history, then compare the two for a range of delays. After the delay line grows,
 * the history must be cut to what the line still held, or the two would disagree.
 */
#include "renderer/buffers/DelayLine.h"
#include "renderer/buffers/RingBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using spatial::AudioBuffer;

/** A one-channel block whose frame i holds first + i. */
AudioBuffer Block (std::size_t frames, float first)
{
    AudioBuffer block (1, frames);
    for (std::size_t i = 0; i < frames; ++i)
        block[0][i] = first + static_cast<float> (i);
    return block;
}

TEST (RingBuffer, RefusesOverrunAndUnderrunWithoutChangingState)
{
    // Capacity is 10 frames, with writes of 4 and reads of 3. Two writes make 8, and a third would
    // need 12, so it is refused whole instead of storing the 2 frames that fit.
    spatial::RingBuffer ring (10, 4, 3);
    AudioBuffer out (1, 3);
    EXPECT_FALSE (ring.ReadBlock (&out[0]));
    EXPECT_TRUE (ring.Write (Block (4, 0)[0]));
    EXPECT_TRUE (ring.Write (Block (4, 4)[0]));
    EXPECT_EQ (ring.GetValidFrames(), 8u);
    EXPECT_FALSE (ring.Write (Block (4, 100)[0]));
    EXPECT_EQ (ring.GetValidFrames(), 8u);

    EXPECT_TRUE (ring.ReadBlock (&out[0]));
    EXPECT_EQ (out[0][0], 0.0f);
    EXPECT_TRUE (ring.ReadBlock (&out[0]));
    EXPECT_EQ (out[0][2], 5.0f);
    EXPECT_EQ (ring.GetValidFrames(), 2u);
    // Two frames are left and a read needs three. The refusal must also leave the output alone, so
    // the 5 from the last good read is still there.
    EXPECT_FALSE (ring.ReadBlock (&out[0]));
    EXPECT_EQ (out[0][2], 5.0f);
}

TEST (RingBuffer, WritesAndReadsWrapAroundTheEnd)
{
    spatial::RingBuffer ring (10, 4, 3);
    AudioBuffer out (1, 3);
    ASSERT_TRUE (ring.Write (Block (4, 0)[0]));
    ASSERT_TRUE (ring.Write (Block (4, 4)[0]));
    ASSERT_TRUE (ring.ReadBlock (&out[0]));
    ASSERT_TRUE (ring.Write (Block (4, 8)[0])); // frames 8, 9, 0, 1 of the storage
    // Everything comes back in order across the wrap.
    std::vector<float> read;
    // After the first read, 5 + 4 = 9 frames are stored, exactly three reads. The last of them
    // takes frames 9, 0 and 1 of the storage and so crosses the end.
    while (ring.ReadBlock (&out[0]))
        read.insert (read.end(), out[0].begin(), out[0].end());
    EXPECT_EQ (read, (std::vector<float> { 3, 4, 5, 6, 7, 8, 9, 10, 11 }));
    EXPECT_TRUE (ring.Write (Block (4, 12)[0])); // W was 2
}

TEST (RingBuffer, ReadAtOffsetAndClear)
{
    spatial::RingBuffer ring (10, 4, 3);
    AudioBuffer out (1, 10);
    ring.Write (Block (4, 1)[0]);
    // The offset applies to the destination: the 3 frames land at 5 to 7 and the samples around
    // them keep their zeros.
    ASSERT_TRUE (ring.Read (5, &out[0]));
    EXPECT_EQ (out[0][4], 0.0f);
    EXPECT_EQ (out[0][5], 1.0f);
    EXPECT_EQ (out[0][7], 3.0f);
    EXPECT_EQ (out[0][8], 0.0f);

    // This brings the fill to 1 + 4 = 5 frames, enough for a read, so the refusal below can only
    // come from Clear.
    ring.Write (Block (4, 1)[0]);
    ring.Clear();
    EXPECT_FALSE (ring.ReadBlock (&out[0]));
}

TEST (RingBuffer, StreamsEveryFrameInOrderAcrossBlockSizes)
{
    // Writer in blocks of 5, reader in blocks of 7: every written frame comes out once, in order.
    spatial::RingBuffer ring (23, 5, 7);
    AudioBuffer out (1, 7);
    std::vector<float> read;
    float next = 0;
    for (int step = 0; step < 200; ++step)
    {
        // Data arrives faster than it leaves, 5 frames a step against 7 every second step, so the
        // ring fills up and some writes are refused. next advances only on success, and the same
        // block is offered again at the next step.
        if (ring.Write (Block (5, next)[0]))
            next += 5;
        if (step % 2 == 0 && ring.ReadBlock (&out[0]))
            read.insert (read.end(), out[0].begin(), out[0].end());
    }
    ASSERT_FALSE (read.empty());
    for (std::size_t i = 0; i < read.size(); ++i)
        ASSERT_EQ (read[i], static_cast<float> (i));
}

/** Reference: the whole history, silence before the first write. */
struct History
{
    // The leading zeros stand for silence before the first write. They also keep the subtraction
    // in Delayed from going below the start for the small delays used here.
    std::vector<float> samples = std::vector<float> (1000, 0.0f);

    /** Growth keeps only what the old storage held; anything older reads as silence. */
    void ForgetOlderThan (std::size_t frames)
    {
        std::fill (samples.begin(), samples.end() - static_cast<std::ptrdiff_t> (frames), 0.0f);
    }

    // Delay 0 gives the newest frames, and the result is in time order. With 12 frames written,
    // delay 10 and length 4 end after frame 2, which gives two zeros, then 1 and 2.
    std::vector<float> Delayed (std::size_t delay, std::size_t frames) const
    {
        const auto end = samples.size() - delay;
        return { samples.begin() + static_cast<std::ptrdiff_t> (end - frames),
                 samples.begin() + static_cast<std::ptrdiff_t> (end) };
    }
};

std::vector<float> ReadDelayed (const spatial::DelayLine& line, std::size_t delay, std::size_t frames)
{
    AudioBuffer out (1, frames);
    line.ReadDelayed (delay, &out[0]);
    return { out[0].begin(), out[0].end() };
}

TEST (DelayLine, ReadsBlocksBackByAnyDelay)
{
    spatial::DelayLine line (10, 4);
    History history;
    for (float first : { 1.0f, 101.0f, 201.0f }) // blocks a, b, c
    {
        auto block = Block (4, first);
        line.Write (block[0]);
        history.samples.insert (history.samples.end(), block[0].begin(), block[0].end());
    }
    EXPECT_EQ (ReadDelayed (line, 0, 4), (std::vector<float> { 201, 202, 203, 204 }));
    EXPECT_EQ (ReadDelayed (line, 4, 4), (std::vector<float> { 101, 102, 103, 104 }));
    EXPECT_EQ (ReadDelayed (line, 8, 4), (std::vector<float> { 1, 2, 3, 4 }));
    EXPECT_EQ (ReadDelayed (line, 10, 4), (std::vector<float> { 0, 0, 1, 2 }));
    for (std::size_t d = 0; d <= 10; ++d)
        EXPECT_EQ (ReadDelayed (line, d, 4), history.Delayed (d, 4)) << d;
}

TEST (DelayLine, GrowingKeepsThePastInPlaceAndShrinkingKeepsStorage)
{
    spatial::DelayLine line (10, 4);
    History history;
    float next = 1;
    const auto write = [&] {
        auto block = Block (4, next);
        next += 4;
        line.Write (block[0]);
        history.samples.insert (history.samples.end(), block[0].begin(), block[0].end());
    };
    for (int i = 0; i < 5; ++i)
        write(); // the write cursor is now mid-storage

    line.SetMaximumDelay (20);
    // Before growth the line held its maximum delay plus one block, 10 + 4 = 14 of the 20 frames
    // written. Frames 1 to 6 are gone, so delay 13 now reads 0, 0, 0, 7.
    history.ForgetOlderThan (14);
    EXPECT_EQ (line.GetMaximumDelay(), 20u);
    for (std::size_t d = 0; d <= 20; ++d)
        EXPECT_EQ (ReadDelayed (line, d, 4), history.Delayed (d, 4)) << "after growth, delay " << d;

    // Seven writes are 28 frames, more than the 24 that a delay of 20 plus a block of 4 spans.
    // Every frame kept from before the growth is therefore replaced along the way.
    for (int i = 0; i < 7; ++i)
    {
        write();
        for (std::size_t d = 0; d <= 20; ++d)
            ASSERT_EQ (ReadDelayed (line, d, 4), history.Delayed (d, 4)) << "delay " << d;
    }

    // Lowering the maximum does not discard anything: delays up to 20 must still read correctly,
    // even after another write.
    line.SetMaximumDelay (5);
    write();
    for (std::size_t d = 0; d <= 20; ++d)
        EXPECT_EQ (ReadDelayed (line, d, 4), history.Delayed (d, 4)) << "after lowering, delay " << d;
}

TEST (DelayLine, GrowthFromFreshLineReadsSilenceBeyondThePast)
{
    spatial::DelayLine line (2, 3);
    auto block = Block (3, 1);
    line.Write (block[0]);
    line.SetMaximumDelay (9);
    EXPECT_EQ (ReadDelayed (line, 0, 3), (std::vector<float> { 1, 2, 3 }));
    EXPECT_EQ (ReadDelayed (line, 9, 3), (std::vector<float> { 0, 0, 0 }));
    EXPECT_EQ (ReadDelayed (line, 2, 3), (std::vector<float> { 0, 0, 1 }));
}
} // namespace
