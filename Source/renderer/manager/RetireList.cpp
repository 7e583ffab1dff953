#include "renderer/manager/RetireList.h"

namespace spatial
{
RetireList::~RetireList()
{
    ReleaseAll();
}

void RetireList::Retire (std::unique_ptr<SourceChain> chain) noexcept
{
    if (chain == nullptr)
        return;
    SourceChain* const node = chain.release();
    SourceChain* older = newest.load (std::memory_order_relaxed);
    // A release only ever takes the whole list, so the head this push read cannot come back changed (no ABA).
    do
    {
        (void) node->nextRetired.release();
        node->nextRetired.reset (older);
    } while (! newest.compare_exchange_weak (older, node, std::memory_order_release, std::memory_order_relaxed));
}

void RetireList::ReleaseAll()
{
    std::unique_ptr<SourceChain> chain (newest.exchange (nullptr, std::memory_order_acquire));
    // One chain at a time: destroying the list through its own links would recurse once per chain.
    while (chain != nullptr)
        chain = std::move (chain->nextRetired);
}
} // namespace spatial
