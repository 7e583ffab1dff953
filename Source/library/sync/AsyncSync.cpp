#include "library/sync/AsyncSync.h"

#include "library/sync/SyncProgress.h"
#include "service/HttpStream.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace tessary::library
{
namespace
{
// How long an ending process waits for its workers, which it has told to stop, before its statics go.
constexpr std::chrono::seconds exitWaitLimit { 2 };

// The workers and their count. Never destroyed: a worker counts itself out as its very last step, also while the
// process ends. Workers are joined, not detached, so that an ending process can wait until their threads are
// wholly gone: a thread's exit still frees what libraries keep per thread, which must not overlap their clean-up.
struct RunningSyncs
{
    std::mutex lock;
    std::condition_variable changed;
    int count = 0;
    std::uint64_t nextId = 0;
    std::map<std::uint64_t, std::thread> threads;
    std::vector<std::uint64_t> finished;
};

RunningSyncs& running()
{
    static auto* const kept = new RunningSyncs();
    return *kept;
}

void countOut (std::uint64_t id) noexcept
{
    auto& syncs = running();

    // Notified under the lock: a waiter that sees the count reach zero may let the process end, so the worker
    // must be done with the condition variable before the waiter can look.
    const std::lock_guard<std::mutex> guard (syncs.lock);
    --syncs.count;
    syncs.finished.push_back (id);
    syncs.changed.notify_all();
}

// Joins the threads of workers that have counted themselves out; they have nothing left to do but end.
void joinFinishedWorkers()
{
    std::vector<std::thread> ended;

    {
        auto& syncs = running();
        const std::lock_guard<std::mutex> guard (syncs.lock);

        for (const auto id : syncs.finished)
        {
            if (const auto found = syncs.threads.find (id); found != syncs.threads.end())
            {
                ended.push_back (std::move (found->second));
                syncs.threads.erase (found);
            }
        }

        syncs.finished.clear();
    }

    for (auto& thread : ended)
        thread.join();
}

void stopSyncsAtExit()
{
    try
    {
        stopAllSyncs();
        waitUntilSyncsIdle (exitWaitLimit);
        joinFinishedWorkers();
    }
    catch (...)
    {
    }
}

// Exit handlers run in the reverse order of their registration: registered after the transfer library has set
// up its own, this one stops the workers before anything they use is torn down.
void prepareForProcessExit()
{
    static std::once_flag once;
    std::call_once (once, []
    {
        initialiseTransfers();
        std::atexit (stopSyncsAtExit);
    });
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

void syncWatcher (const SyncJob& job, SyncProgress& progress)
{
    watchSyncProgress (progress, [&job] (const SyncProgress::Snapshot& change)
    {
        if (job.statusCb != nullptr)
        {
            const auto report = makeProgressResult();
            job.statusCb (change.stage, &report, change.totalBytes, change.remainingBytes, job.statusUser);
        }
    });
}

/** The watcher of one worker, ended and joined on every way out. Without a thread for it the synchronisation
    still runs, with no progress reports. */
class Watcher
{
public:
    Watcher (const SyncJob& job, SyncProgress& progressIn) : progress (progressIn)
    {
        try
        {
            thread = std::thread (syncWatcher, std::cref (job), std::ref (progress));
        }
        catch (const std::system_error&)
        {
        }
    }

    ~Watcher()
    {
        progress.done.store (true);

        if (thread.joinable())
            thread.join();
    }

    Watcher (const Watcher&) = delete;
    Watcher& operator= (const Watcher&) = delete;

private:
    SyncProgress& progress;
    std::thread thread;
};

SessionResult runJob (const SyncJob& job) noexcept
{
    auto result = makeProgressResult();
    result.code = SyncResultNoResponse;

    try
    {
        SyncProgress progress;
        bool noCancel = false;

        auto arguments = job.arguments;
        arguments.stage = &progress.stage;
        arguments.totalBytes = &progress.totalBytes;
        arguments.remainingBytes = &progress.remainingBytes;

        if (arguments.cancel == nullptr)
            arguments.cancel = &noCancel;

        const Watcher watcher (job, progress);
        result = runProfileSync (arguments);
    }
    catch (...)
    {
        // Only the copy of the arguments can fail here; the synchronisation then never ran.
    }

    return result;
}

void syncWorker (SyncJob* rawJob, std::uint64_t id) noexcept
{
    {
        const std::unique_ptr<SyncJob> job (rawJob);
        const auto result = runJob (*job);

        if (job->statusCb != nullptr)
            job->statusCb (SyncStageFinished, &result, 0, 0, job->statusUser);
    }

    countOut (id);
}

/** Starts the worker for `job`; false when no thread could be had. */
bool startWorker (std::unique_ptr<SyncJob>& job)
{
    auto& syncs = running();
    const std::lock_guard<std::mutex> guard (syncs.lock);
    const auto id = syncs.nextId++;
    auto& slot = syncs.threads[id];

    try
    {
        // Under the lock, so the worker cannot count itself out before its thread is recorded.
        slot = std::thread (syncWorker, job.get(), id);
    }
    catch (...)
    {
        syncs.threads.erase (id);
        return false;
    }

    job.release();
    ++syncs.count;
    return true;
}
} // namespace

void startProfileSync (const SyncArguments& arguments, SyncStatusCallback statusCb, void* statusUser) noexcept
{
    if (statusCb != nullptr)
    {
        const auto report = makeProgressResult();
        statusCb (SyncStageStarted, &report, 0, 0, statusUser);
    }

    bool started = false;

    try
    {
        prepareForProcessExit();
        joinFinishedWorkers();
        auto job = std::make_unique<SyncJob> (SyncJob { arguments, statusCb, statusUser });
        started = startWorker (job);
    }
    catch (...)
    {
    }

    if (! started)
        reportNotStarted (statusCb, statusUser, false);
}

void reportNotStarted (SyncStatusCallback statusCb, void* statusUser, bool withFirstReport) noexcept
{
    if (statusCb == nullptr)
        return;

    auto report = makeProgressResult();

    if (withFirstReport)
        statusCb (SyncStageStarted, &report, 0, 0, statusUser);

    // Nothing ran and the service was never reached; the caller still gets its one final report.
    report.code = SyncResultNoResponse;
    statusCb (SyncStageFinished, &report, 0, 0, statusUser);
}

int getRunningSyncCount()
{
    auto& syncs = running();
    const std::lock_guard<std::mutex> guard (syncs.lock);
    return syncs.count;
}

bool waitUntilSyncsIdle (std::chrono::milliseconds timeout)
{
    auto& syncs = running();
    std::unique_lock<std::mutex> guard (syncs.lock);
    const auto idle = [&syncs] { return syncs.count == 0; };

    if (timeout.count() < 0)
    {
        syncs.changed.wait (guard, idle);
        return true;
    }

    return syncs.changed.wait_for (guard, timeout, idle);
}
} // namespace tessary::library
