/*
 * Checks that BufferFifo is a fixed ring of buffers written and read in place: acquire a slot, use
 * it, release it, with nullptr when none is free to write or ready to read.
 */
#include "renderer/api/BufferFifo.h"

#include <gtest/gtest.h>


namespace
{
using spatial::AudioBuffer;
using spatial::BufferFifo;

TEST (BufferFifo, FullAfterCapacityPublishesUntilOneIsConsumed)
{
    BufferFifo fifo (64, 2, 32);
    EXPECT_TRUE (fifo.IsEmpty());
    EXPECT_EQ (fifo.AcquireOutput(), nullptr);

    for (int i = 0; i < 64; ++i)
    {
        auto* slot = fifo.AcquireInput();
        ASSERT_NE (slot, nullptr) << i;
        // Each slot is marked with its index, so reading 0 back proves the oldest comes out first.
        slot->GetChannel (0).At (0) = static_cast<float> (i);
        fifo.ReleaseInput (slot);
    }
    EXPECT_TRUE (fifo.IsFull());
    EXPECT_EQ (fifo.Size(), 64u);
    EXPECT_EQ (fifo.AcquireInput(), nullptr);

    auto* oldest = fifo.AcquireOutput();
    ASSERT_NE (oldest, nullptr);
    EXPECT_EQ (oldest->GetChannel (0).At (0), 0.0f);
    fifo.ReleaseOutput (oldest);
    EXPECT_EQ (fifo.Size(), 63u);
    EXPECT_EQ (fifo.AcquireInput(), oldest); // the ring wraps onto the slot just consumed
}

TEST (BufferFifo, ClearConsumesEverythingPublished)
{
    BufferFifo fifo (4, 1, 32);
    // Three of the four slots are filled, so Clear() has to consume several and not just one.
    for (int i = 0; i < 3; ++i)
        fifo.ReleaseInput (fifo.AcquireInput());
    fifo.Clear();
    EXPECT_TRUE (fifo.IsEmpty());
    EXPECT_NE (fifo.AcquireInput(), nullptr);
}
} // namespace
