/*
 * Exercises TaskQueue and Task, first on one thread and then under contention. The single-threaded
 * tests post small lambdas that write to locals captured by reference, drain with RunAll or clear
 * with DiscardAll, and then check those locals and the dropped count. StressQueue lets several
 * producers post while the calling thread drains, and afterwards reconciles what Post returned
 * with what ran.
 */
#include "renderer/tasks/TaskQueue.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace
{
using spatial::Task;
using spatial::TaskQueue;

/** Counts live copies of itself, so tests can see when captured state is destroyed. */
struct Tracked
{
    // Not owned: the counter must outlive every copy, including copies still held by a queue.
    int* live;
    explicit Tracked (int* counter) : live (counter) { ++*live; }
    // A moved-from object still runs its destructor, so the move has to count up as well or the
    // total would go negative.
    Tracked (Tracked&& other) noexcept : live (other.live) { ++*live; }
    Tracked (const Tracked& other) : live (other.live) { ++*live; }
    ~Tracked() { --*live; }
};

TEST (TaskQueue, RunsTasksInPostOrder)
{
    TaskQueue queue (8);
    std::string order;
    EXPECT_TRUE (queue.Post ([&] { order += 'A'; }));
    EXPECT_TRUE (queue.Post ([&] { order += 'B'; }));
    EXPECT_TRUE (queue.Post ([&] { order += 'C'; }));
    queue.RunAll();
    EXPECT_EQ (order, "ABC");
    // A second drain finds nothing, which shows that each task runs once.
    queue.RunAll();
    EXPECT_EQ (order, "ABC");
}

TEST (TaskQueue, FullQueueDropsAndCountsThenRecovers)
{
    TaskQueue queue (2);
    int runs = 0;
    EXPECT_TRUE (queue.Post ([&] { ++runs; }));
    EXPECT_TRUE (queue.Post ([&] { ++runs; }));
    // Adding 100 makes a wrongly run task obvious: the total would be 102 instead of 2.
    EXPECT_FALSE (queue.Post ([&] { runs += 100; }));
    EXPECT_EQ (queue.GetDroppedCount(), 1u);
    queue.RunAll();
    EXPECT_EQ (runs, 2);
    EXPECT_TRUE (queue.Post ([&] { ++runs; }));
    EXPECT_TRUE (queue.Post ([&] { ++runs; }));
    queue.RunAll();
    EXPECT_EQ (runs, 4);
    // The count is cumulative; draining and later successful posts leave it unchanged.
    EXPECT_EQ (queue.GetDroppedCount(), 1u);

    TaskQueue none (0);
    EXPECT_FALSE (none.Post ([] {}));
    none.RunAll();
    EXPECT_EQ (none.GetDroppedCount(), 1u);
}

TEST (TaskQueue, DiscardAndDestructionDestroyWithoutRunning)
{
    // Declared outside the inner block because the queue's destruction still decrements live
    // through the captured pointers.
    int live = 0;
    int runs = 0;
    {
        TaskQueue queue (4);
        queue.Post ([tracked = Tracked (&live), &runs] { ++runs; });
        queue.Post ([tracked = Tracked (&live), &runs] { ++runs; });
        EXPECT_EQ (live, 2);
        queue.DiscardAll();
        EXPECT_EQ (live, 0);
        EXPECT_EQ (runs, 0);

        // Slots came back: the queue is full again only after four more posts.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE (queue.Post ([tracked = Tracked (&live), &runs] { ++runs; }));
        EXPECT_FALSE (queue.Post ([] {}));
        EXPECT_EQ (live, 4);
    }
    EXPECT_EQ (live, 0);
    EXPECT_EQ (runs, 0);
}

TEST (TaskQueue, RunningTasksAreDestroyedAfterTheDrain)
{
    int live = 0;
    TaskQueue queue (4);
    queue.Post ([tracked = Tracked (&live)] {});
    queue.RunAll();
    // Checked while the queue is still in scope, so the drain itself must have destroyed the
    // capture.
    EXPECT_EQ (live, 0);
}

TEST (TaskQueue, TaskPostedWhileRunningWaitsForTheNextDrain)
{
    TaskQueue queue (1);
    std::vector<int> order;
    queue.Post ([&] {
        order.push_back (1);
        // The only slot is free again before any task runs.
        EXPECT_TRUE (queue.Post ([&] { order.push_back (2); }));
    });
    queue.RunAll();
    EXPECT_EQ (order, std::vector<int> { 1 });
    queue.RunAll();
    EXPECT_EQ (order, (std::vector<int> { 1, 2 }));
}

TEST (Task, HoldsLargeCapturesInlineAndMoves)
{
    std::array<char, 96> payload {};
    // The mark sits in the last byte, so a capture that lost its tail would be noticed.
    payload[95] = 'z';
    char seen = 0;
    Task task ([payload, &seen] { seen = payload[95]; });
    ASSERT_TRUE (static_cast<bool> (task));
    Task moved (std::move (task));
    EXPECT_FALSE (static_cast<bool> (task));
    moved();
    EXPECT_EQ (seen, 'z');

    Task assigned;
    EXPECT_FALSE (static_cast<bool> (assigned));
    assigned = std::move (moved);
    // Cleared so that the next check cannot pass on the value left by the first call.
    seen = 0;
    assigned();
    EXPECT_EQ (seen, 'z');
    assigned.Reset();
    EXPECT_FALSE (static_cast<bool> (assigned));
}

/** Producers post numbered tasks while the consumer drains; every task must run once or be counted as
    dropped, and each producer's tasks must run in the order it posted them. */
void StressQueue (std::size_t capacity, int producers, int postsPerProducer)
{
    TaskQueue queue (capacity);
    const auto total = static_cast<std::size_t> (producers * postsPerProducer);
    std::vector<int> runs (total, 0);           // touched by the consumer only
    // Starts at -1 so that sequence number 0 passes the `last < s` test.
    std::vector<int> lastSequence (static_cast<std::size_t> (producers), -1);
    bool orderKept = true;
    // Sized before the threads start; each producer then writes only its own inner vector, and the
    // consumer reads them after the joins, so no lock is needed.
    std::vector<std::vector<char>> accepted (static_cast<std::size_t> (producers));
    std::atomic<int> finished { 0 };

    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
        threads.emplace_back ([&, p] {
            auto& mine = accepted[static_cast<std::size_t> (p)];
            mine.resize (static_cast<std::size_t> (postsPerProducer));
            for (int s = 0; s < postsPerProducer; ++s)
            {
                // Each producer owns a contiguous range of ids: with 20000 posts each, producer
                // 2's task 5 is 40005.
                const auto id = static_cast<std::size_t> (p * postsPerProducer + s);
                // The id, p and s are copied because the task may run after this iteration has
                // ended.
                mine[static_cast<std::size_t> (s)] = queue.Post ([&, id, p, s] {
                    ++runs[id];
                    auto& last = lastSequence[static_cast<std::size_t> (p)];
                    // Gaps are fine, since dropped tasks leave them: 3 then 7 passes, while 7 then
                    // 3, or 7 twice, fails.
                    orderKept = orderKept && last < s;
                    last = s;
                });
            }
            finished.fetch_add (1);
        });

    while (finished.load() < producers)
        queue.RunAll();
    for (auto& t : threads)
        t.join();
    // Picks up tasks posted after the loop's last drain; without it, accepted tasks could be left
    // with zero runs.
    queue.RunAll();

    std::uint64_t dropped = 0;
    for (int p = 0; p < producers; ++p)
        for (int s = 0; s < postsPerProducer; ++s)
        {
            const auto id = static_cast<std::size_t> (p * postsPerProducer + s);
            const bool wasAccepted = accepted[static_cast<std::size_t> (p)][static_cast<std::size_t> (s)] != 0;
            // A failed assertion returns from this function at once, which is possible here
            // because the threads are already joined.
            ASSERT_EQ (runs[id], wasAccepted ? 1 : 0) << "producer " << p << " task " << s;
            dropped += wasAccepted ? 0 : 1;
        }
    EXPECT_EQ (queue.GetDroppedCount(), dropped);
    EXPECT_TRUE (orderKept);
}

TEST (TaskQueueConcurrency, ManyProducersOneDrainingConsumer)
{
    // The 160000 posts far exceed the capacity, so the number of drops depends on timing; the
    // checks hold for any number.
    StressQueue (25600, 8, 20000);
}

TEST (TaskQueueConcurrency, TinyCapacityUnderContentionLosesNothingUncounted)
{
    // Slots are recycled constantly here, which is where a free stack without generation tags breaks.
    for (std::size_t capacity : { 1u, 2u, 4u })
        StressQueue (capacity, 6, 20000);
}
} // namespace
