#pragma once

#include "renderer/tasks/Task.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace spatial
{
/** Carries parameter changes from any number of control threads to the audio thread without locks.

    Producers Post tasks from any thread; one consumer at a time (the audio thread) calls RunAll, which runs
    every pending task in the order of the Post calls. The capacity is fixed at construction; after that
    neither posting nor draining allocates, locks or waits. A post on a full queue drops the task, returns
    false and is counted (GetDroppedCount).

    @code
    spatial::TaskQueue queue (25600);
    queue.Post ([this, gain] { settings.masterGain = gain; }); // any thread
    queue.RunAll();                                            // audio thread, start of each block
    @endcode */
class TaskQueue
{
public:
    /** Prepares `capacity` slots (0 makes a queue that drops every task). */
    explicit TaskQueue (std::size_t capacity);
    /** Pending tasks are destroyed without running. */
    ~TaskQueue();

    TaskQueue (const TaskQueue&) = delete;
    TaskQueue& operator= (const TaskQueue&) = delete;

    /** Any thread. Queues the task; false when no slot is free (the task is dropped, not run). */
    bool Post (Task task) noexcept;
    /** Consumer thread. Runs every task posted before the call, oldest first. Tasks posted meanwhile, also
        by the running tasks, wait for the next call. */
    void RunAll();
    /** Consumer thread. Destroys the pending tasks without running them. */
    void DiscardAll() noexcept;

    /** Posts refused because the queue was full, since construction. Any thread. */
    std::uint64_t GetDroppedCount() const noexcept { return dropped.load (std::memory_order_relaxed); }
    std::size_t GetCapacity() const noexcept { return capacity; }

private:
    struct Slot
    {
        Task task;
        std::atomic<std::uint32_t> next { kNoSlot };
    };

    static constexpr std::uint32_t kNoSlot = UINT32_MAX;

    // The free-stack head packs a generation count above the slot index, so a pop that read a stale
    // successor fails its compare-and-swap even when the same slot came back meanwhile.
    std::atomic<std::uint64_t> freeHead { kNoSlot };
    std::atomic<std::uint32_t> pendingHead { kNoSlot };
    std::size_t capacity;
    std::unique_ptr<Slot[]> slots;
    std::vector<Task> drainList;
    std::atomic<std::uint64_t> dropped { 0 };

    void InitSlots (std::size_t slotCount);
    Slot* PopFreeSlot() noexcept;
    void PushFreeSlot (std::uint32_t slot) noexcept;
    void PushPendingSlot (std::uint32_t slot) noexcept;
    void Drain (std::uint32_t first, bool run);
};
} // namespace spatial
