#include "renderer/manager/RetireList.h"

namespace spatial
{
RetireList::RetireList (std::size_t capacity) : slots (capacity)
{
}

RetireList::~RetireList()
{
    ReleaseAll();
}

bool RetireList::Retire (std::unique_ptr<SourceChain>& chain) noexcept
{
    const auto h = head.load (std::memory_order_relaxed);
    if (h - tail.load (std::memory_order_acquire) == slots.size())
        return false;
    slots[h % slots.size()] = std::move (chain);
    head.store (h + 1, std::memory_order_release);
    return true;
}

void RetireList::ReleaseAll()
{
    const std::lock_guard lock (releaseLock);
    const auto h = head.load (std::memory_order_acquire);
    for (auto t = tail.load (std::memory_order_relaxed); t != h; ++t)
    {
        slots[t % slots.size()].reset();
        tail.store (t + 1, std::memory_order_release);
    }
}
} // namespace spatial
