// The watcher of an asynchronous synchronisation, driven through the progress it watches.
#include "library/include/KavrelSpatial.h"
#include "library/sync/SyncProgress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tessary::test
{
namespace
{
using library::SyncProgress;

constexpr auto eventWait = std::chrono::seconds (60);

/** What the watcher reported, and whether its loop has returned. */
class WatchedReports
{
public:
    void add (const SyncProgress::Snapshot& report)
    {
        const std::lock_guard<std::mutex> guard (lock);
        reports.push_back (report);
        changed.notify_all();
    }

    void markEnded()
    {
        const std::lock_guard<std::mutex> guard (lock);
        ended = true;
        changed.notify_all();
    }

    /** Waits until `happened` holds for the reports and the end mark; whether it did within `eventWait`. */
    template <typename Condition>
    bool waitFor (Condition happened)
    {
        std::unique_lock<std::mutex> guard (lock);
        return changed.wait_for (guard, eventWait, [&] { return happened (reports, ended); });
    }

    std::vector<SyncProgress::Snapshot> taken()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return reports;
    }

    bool hasEnded()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return ended;
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    std::vector<SyncProgress::Snapshot> reports;
    bool ended = false;
};

bool hasStage (const std::vector<SyncProgress::Snapshot>& reports, int stage)
{
    return std::any_of (reports.begin(), reports.end(), [stage] (const auto& report) { return report.stage == stage; });
}

// The synchronisation writes stage 5 as its last act, before its worker tells the watcher to stop: whenever the
// watcher looks in between, it must end there and leave stage 5 to the worker's one final report.
TEST (SyncProgressWatcher, ReportsProgressAndEndsWithoutReportingTheEnd)
{
    SyncProgress progress;
    std::atomic_ref<int> (progress.stage).store (SyncStageDownload);
    WatchedReports watched;
    std::thread watcher ([&]
    {
        library::watchSyncProgress (progress, [&] (const SyncProgress::Snapshot& report) { watched.add (report); });
        watched.markEnded();
    });

    // A download goes on until the watcher has reported it: from then on it is looking at every change. Whatever
    // came before its first look is no change to it.
    for (std::int64_t received = 1; watched.taken().empty(); ++received)
    {
        std::atomic_ref<std::int64_t> (progress.totalBytes).store (received);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    std::atomic_ref<int> (progress.stage).store (SyncStageFinished);
    EXPECT_TRUE (watched.waitFor ([] (const auto& reports, bool ended)
    {
        return ended || hasStage (reports, SyncStageFinished);
    }));
    const bool endedByItself = watched.hasEnded();

    progress.done.store (true);
    watcher.join();

    EXPECT_TRUE (endedByItself);
    const auto reports = watched.taken();
    EXPECT_TRUE (hasStage (reports, SyncStageDownload));
    EXPECT_FALSE (hasStage (reports, SyncStageFinished)) << "a progress report carried stage 5";
}
} // namespace
} // namespace tessary::test
