/*
 * Moves tasks between two lock-free stacks of indices into one slot array: free slots and pending
 * ones. Post pops a free slot, moves the task in and pushes the slot as pending. RunAll and
 * DiscardAll detach the pending chain in one exchange, and Drain empties it into drainList, which
 * belongs to the consumer. A slot has a single owner from its pop to its next push; the release
 * and acquire on the stack heads pass its contents on.
 */
#include "renderer/tasks/TaskQueue.h"

#include "renderer/buffers/NullLogSink.h"

#include <stdexcept>

namespace spatial
{
namespace
{
constexpr std::uint64_t kIndexMask = 0xFFFFFFFFu;

inline std::uint32_t IndexOf (std::uint64_t head) noexcept
{
    return static_cast<std::uint32_t> (head & kIndexMask);
}

// Counts the generation up with each change of the free head: popping slot 0 at generation 0, with
// slot 1 behind it, gives generation 1, index 1.
inline std::uint64_t NextHead (std::uint64_t head, std::uint32_t index) noexcept
{
    const auto generation = (head >> 32) + 1;
    return (generation << 32) | index;
}
} // namespace

TaskQueue::TaskQueue (std::size_t slotCount) : capacity (slotCount)
{
    InitSlots (slotCount);
}

TaskQueue::~TaskQueue()
{
    DiscardAll();
}

void TaskQueue::InitSlots (std::size_t slotCount)
{
    if (slotCount >= kNoSlot)
        throw std::length_error ("TaskQueue capacity out of range");

    slots = std::make_unique<Slot[]> (slotCount);
    // A drained chain holds at most slotCount tasks, so push_back in Drain never has to grow the
    // list.
    drainList.reserve (slotCount);
    // Three slots chain 0, 1, 2, and the last keeps the kNoSlot it was built with. Comparing i + 1
    // keeps a count of 0 from wrapping.
    for (std::size_t i = 0; i + 1 < slotCount; ++i)
        slots[i].next.store (static_cast<std::uint32_t> (i + 1), std::memory_order_relaxed);
    freeHead.store (slotCount > 0 ? 0 : kNoSlot, std::memory_order_release);
    pendingHead.store (kNoSlot, std::memory_order_release);
}

TaskQueue::Slot* TaskQueue::PopFreeSlot() noexcept
{
    auto head = freeHead.load (std::memory_order_acquire);
    for (;;)
    {
        const auto index = IndexOf (head);
        if (index == kNoSlot)
            return nullptr;
        const auto next = slots[index].next.load (std::memory_order_relaxed);
        // Acquire on success: the consumer emptied this slot before releasing it to the free stack.
        if (freeHead.compare_exchange_weak (head, NextHead (head, next), std::memory_order_acquire,
                                            std::memory_order_acquire))
            return &slots[index];
    }
}

void TaskQueue::PushFreeSlot (std::uint32_t index) noexcept
{
    auto head = freeHead.load (std::memory_order_relaxed);
    for (;;)
    {
        slots[index].next.store (IndexOf (head), std::memory_order_relaxed);
        if (freeHead.compare_exchange_weak (head, NextHead (head, index), std::memory_order_release,
                                            std::memory_order_relaxed))
            return;
    }
}

void TaskQueue::PushPendingSlot (std::uint32_t index) noexcept
{
    // No generation is needed here: the consumer takes the whole chain at once, so a head that
    // still equals the value read is a correct successor whatever happened meanwhile.
    auto head = pendingHead.load (std::memory_order_relaxed);
    for (;;)
    {
        slots[index].next.store (head, std::memory_order_relaxed);
        if (pendingHead.compare_exchange_weak (head, index, std::memory_order_release, std::memory_order_relaxed))
            return;
    }
}

bool TaskQueue::Post (Task task) noexcept
{
    Slot* slot = PopFreeSlot();
    if (slot == nullptr)
    {
        dropped.fetch_add (1, std::memory_order_relaxed);
        GetNullLogSink() << "Queue capacity reached - dropping task";
        return false;
    }
    slot->task = std::move (task);
    PushPendingSlot (static_cast<std::uint32_t> (slot - slots.get()));
    return true;
}

void TaskQueue::RunAll()
{
    Drain (pendingHead.exchange (kNoSlot, std::memory_order_seq_cst), true);
}

void TaskQueue::DiscardAll() noexcept
{
    Drain (pendingHead.exchange (kNoSlot, std::memory_order_seq_cst), false);
}

void TaskQueue::Drain (std::uint32_t first, bool run)
{
    // Every slot goes back to the free stack before any task runs, so a running task can post again.
    for (auto index = first; index != kNoSlot;)
    {
        // Read before PushFreeSlot, which overwrites next and lets a producer take the slot.
        const auto next = slots[index].next.load (std::memory_order_relaxed);
        drainList.push_back (std::move (slots[index].task));
        slots[index].task.Reset();
        PushFreeSlot (index);
        index = next;
    }

    // Destroys the tasks on every way out, also when one throws, and keeps the reserved capacity.
    struct ClearOnExit
    {
        std::vector<Task>& list;
        ~ClearOnExit() { list.clear(); }
    } clearOnExit { drainList };

    if (! run)
        return;

    // The pending stack is newest first, so running the list backwards keeps the order of the posts.
    for (auto task = drainList.rbegin(); task != drainList.rend(); ++task)
        if (*task)
            (*task)();
}
} // namespace spatial
