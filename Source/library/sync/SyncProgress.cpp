/*
 * Polls a running synchronisation's counters and reports each difference from the last reading;
 * changes undone between two readings go unseen.
 */
#include "library/sync/SyncProgress.h"

#include "library/include/KavrelSpatial.h"

#include <thread>

namespace tessary::library
{
SyncProgress::Snapshot SyncProgress::read()
{
    // Three separate loads, so one snapshot can pair a new stage with older byte counts.
    return { std::atomic_ref<int> (stage).load(), std::atomic_ref<std::int64_t> (totalBytes).load(),
             std::atomic_ref<std::int64_t> (remainingBytes).load() };
}

void watchSyncProgress (SyncProgress& progress, const std::function<void (const SyncProgress::Snapshot&)>& report)
{
    // The values found at the start are never reported.
    auto seen = progress.read();

    while (! progress.done.load())
    {
        const auto now = progress.read();

        if (now.stage == SyncStageFinished)
            return;

        if (! (now == seen))
        {
            seen = now;
            report (seen);
        }

        std::this_thread::sleep_for (syncWatchInterval);
    }
}
} // namespace tessary::library
