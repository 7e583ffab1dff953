#include "library/sync/AsyncSync.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace tessary::library
{
namespace
{
std::mutex runningLock;
std::condition_variable runningChanged;
int runningSyncs = 0;

// Keeps the module's code mapped while workers still run in it when the library is unloaded or the process
// ends; bounded, so a worker stuck in a long request cannot hold the unload for minutes.
constexpr std::chrono::seconds unloadWaitLimit { 5 };

struct UnloadGuard
{
    ~UnloadGuard() { waitUntilSyncsIdle (unloadWaitLimit); }
} unloadGuard;

void changeRunningCount (int delta)
{
    // Notified under the lock: a waiter that sees the count reach zero may let the process end and destroy
    // this condition variable, so the worker must be done with it before the waiter can look.
    const std::lock_guard<std::mutex> guard (runningLock);
    runningSyncs += delta;
    runningChanged.notify_all();
}

SessionResult makeProgressResult()
{
    SessionResult result {};
    result.code = SyncResultNone;
    return result;
}

struct SyncJob
{
    SyncArguments arguments;
    SyncStatusCallback statusCb = nullptr;
    void* statusUser = nullptr;
};

struct Progress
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

    Snapshot read()
    {
        return { std::atomic_ref<int> (stage).load(), std::atomic_ref<std::int64_t> (totalBytes).load(),
                 std::atomic_ref<std::int64_t> (remainingBytes).load() };
    }
};

void syncWatcher (const SyncJob& job, Progress& progress)
{
    auto seen = progress.read();

    while (! progress.done.load())
    {
        if (const auto now = progress.read(); ! (now == seen))
        {
            seen = now;

            if (job.statusCb != nullptr)
            {
                const auto report = makeProgressResult();
                job.statusCb (seen.stage, &report, seen.totalBytes, seen.remainingBytes, job.statusUser);
            }
        }

        std::this_thread::sleep_for (syncWatchInterval);
    }
}

void syncWorker (SyncJob job)
{
    Progress progress;
    bool noCancel = false;

    auto arguments = job.arguments;
    arguments.stage = &progress.stage;
    arguments.totalBytes = &progress.totalBytes;
    arguments.remainingBytes = &progress.remainingBytes;

    if (arguments.cancel == nullptr)
        arguments.cancel = &noCancel;

    std::thread watcher (syncWatcher, std::cref (job), std::ref (progress));
    const auto result = runProfileSync (arguments);
    progress.done.store (true);
    watcher.join();

    if (job.statusCb != nullptr)
        job.statusCb (SyncStageFinished, &result, 0, 0, job.statusUser);

    changeRunningCount (-1);
}
} // namespace

void startProfileSync (const SyncArguments& arguments, SyncStatusCallback statusCb, void* statusUser)
{
    if (statusCb != nullptr)
    {
        const auto report = makeProgressResult();
        statusCb (SyncStageStarted, &report, 0, 0, statusUser);
    }

    SyncJob job { arguments, statusCb, statusUser };
    changeRunningCount (+1);

    try
    {
        std::thread (syncWorker, std::move (job)).detach();
    }
    catch (const std::system_error&)
    {
        // No thread could be started: nothing ran, and the caller still gets its one final report.
        changeRunningCount (-1);

        if (statusCb != nullptr)
        {
            const auto report = makeProgressResult();
            statusCb (SyncStageFinished, &report, 0, 0, statusUser);
        }
    }
}

int getRunningSyncCount()
{
    const std::lock_guard<std::mutex> guard (runningLock);
    return runningSyncs;
}

bool waitUntilSyncsIdle (std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> guard (runningLock);
    const auto idle = [] { return runningSyncs == 0; };

    if (timeout.count() < 0)
    {
        runningChanged.wait (guard, idle);
        return true;
    }

    return runningChanged.wait_for (guard, timeout, idle);
}
} // namespace tessary::library
