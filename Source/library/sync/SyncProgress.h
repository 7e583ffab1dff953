// What an asynchronous synchronisation has got to, and the watcher that reports its changes.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

namespace tessary::library
{
/** How often the watcher looks at the stage and the download counters. */
inline constexpr std::chrono::milliseconds syncWatchInterval { 100 };

/** The stage and download counters that one synchronisation writes through its pointers, and the flag that ends
    its watching. The synchronisation's thread writes them, the watcher's thread reads them: every access is one
    atomic load or store. */
struct SyncProgress
{
    int stage = 0;
    std::int64_t totalBytes = 0, remainingBytes = 0;
    std::atomic<bool> done { false };

    struct Snapshot
    {
        int stage;
        std::int64_t totalBytes, remainingBytes;
        bool operator== (const Snapshot&) const = default;
    };

    Snapshot read();
};

/** The watcher's loop, run on a thread of its own: every `syncWatchInterval` it reads `progress` and hands each
    change to `report`. It ends when `done` is set or the stage reaches SyncStageFinished, which it never reports:
    the synchronisation has ended, and its one final report, with the real result, is the worker's. */
void watchSyncProgress (SyncProgress& progress, const std::function<void (const SyncProgress::Snapshot&)>& report);
} // namespace tessary::library
