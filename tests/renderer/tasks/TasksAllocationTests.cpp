#include "AllocationCounter.h"

#include "renderer/tasks/TaskQueue.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
TEST (TasksAllocation, PostingAndDrainingNeverTouchTheHeap)
{
    spatial::TaskQueue queue (64);
    float sum = 0;
    std::array<float, 20> record {}; // 80 bytes of captured parameters, as a source-parameter setter sends
    record[19] = 1.0f;

    const auto count = tessary::test::CountHeapOperations ([&] {
        for (int block = 0; block < 10; ++block)
        {
            for (int i = 0; i < 70; ++i) // more than fit: drops must not allocate either
                queue.Post ([record, &sum] { sum += record[19]; });
            queue.RunAll();
        }
        queue.Post ([&sum] { sum += 1.0f; });
        queue.DiscardAll();
    });
    EXPECT_EQ (count, 0u);
    EXPECT_EQ (sum, 640.0f);
    EXPECT_EQ (queue.GetDroppedCount(), 60u);
}
} // namespace
