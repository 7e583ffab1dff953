// Hands removed source chains from the audio thread to a thread that may free them.
#pragma once

#include "renderer/manager/SourceChain.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace spatial
{
/** A fixed ring of chains waiting to be destroyed. The audio thread retires (never blocks, never frees); any other
    thread releases, releasing threads taking a lock among themselves only. */
class RetireList
{
public:
    explicit RetireList (std::size_t capacity);
    ~RetireList();

    RetireList (const RetireList&) = delete;
    RetireList& operator= (const RetireList&) = delete;

    /** Takes the chain; false, leaving it with the caller, when the list is full. One thread at a time. */
    bool Retire (std::unique_ptr<SourceChain>& chain) noexcept;

    /** Destroys every chain retired so far. Any thread but the one that retires. */
    void ReleaseAll();

private:
    std::vector<std::unique_ptr<SourceChain>> slots;
    std::atomic<std::size_t> head { 0 };
    std::atomic<std::size_t> tail { 0 };
    std::mutex releaseLock;
};
} // namespace spatial
