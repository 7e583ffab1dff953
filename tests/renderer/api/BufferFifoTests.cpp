#include "renderer/api/BufferFifo.h"

#include <gtest/gtest.h>

#include <thread>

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
    for (int i = 0; i < 3; ++i)
        fifo.ReleaseInput (fifo.AcquireInput());
    fifo.Clear();
    EXPECT_TRUE (fifo.IsEmpty());
    EXPECT_NE (fifo.AcquireInput(), nullptr);
}

// One producer and one consumer at once: every block arrives, in order, with the contents written.
TEST (BufferFifo, CarriesBlocksInOrderBetweenTwoThreads)
{
    constexpr int kBlocks = 20000;
    BufferFifo fifo (8, 1, 32);

    std::thread producer ([&] {
        for (int i = 0; i < kBlocks;)
        {
            if (auto* slot = fifo.AcquireInput())
            {
                slot->GetChannel (0).At (0) = static_cast<float> (i);
                slot->GetChannel (0).At (31) = static_cast<float> (i);
                fifo.ReleaseInput (slot);
                ++i;
            }
            else
                std::this_thread::yield();
        }
    });

    int expected = 0;
    while (expected < kBlocks)
    {
        if (auto* slot = fifo.AcquireOutput())
        {
            ASSERT_EQ (slot->GetChannel (0).At (0), static_cast<float> (expected));
            ASSERT_EQ (slot->GetChannel (0).At (31), static_cast<float> (expected));
            fifo.ReleaseOutput (slot);
            ++expected;
        }
        else
            std::this_thread::yield();
    }
    producer.join();
    EXPECT_TRUE (fifo.IsEmpty());
}
} // namespace
