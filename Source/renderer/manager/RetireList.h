// Hands removed source chains from the audio thread to a thread that may free them.
#pragma once

#include "renderer/manager/SourceChain.h"

#include <atomic>
#include <memory>

namespace spatial
{
/** The chains waiting to be destroyed, linked through the chains themselves, so that retiring never allocates,
    never frees and is never refused, however long nobody releases. The audio thread retires; any other thread
    releases. Retiring and releasing never wait for one another. */
class RetireList
{
public:
    RetireList() = default;
    ~RetireList();

    RetireList (const RetireList&) = delete;
    RetireList& operator= (const RetireList&) = delete;

    /** Takes the chain. One thread at a time. */
    void Retire (std::unique_ptr<SourceChain> chain) noexcept;

    /** Destroys every chain retired so far. Any thread but the one that retires. */
    void ReleaseAll();

private:
    // Owns the chain it points to and, through SourceChain::nextRetired, every chain retired before it.
    std::atomic<SourceChain*> newest { nullptr };
};
} // namespace spatial
