#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tessary
{
/** The worker threads the application starts for itself (the start-up resources check and account checks),
    kept so that shutdown can wait for them before the objects they use go.

    A job owns copies of everything it touches (the shared `appState`, a copy of a reply), so a job that
    outlives a bounded wait still works on live data; what it must not meet are the listeners and
    process-wide objects that shutdown destroys, which is why shutdown ends the process at once when
    waitForAll() gives up (see MainApplication::shutdown).

    @code
    workers.start ([tree = appState] { checkResourcesUpdate (tree); });
    ...
    if (! workers.waitForAll (std::chrono::milliseconds (3000)))
        ... some job still runs ...
    @endcode

    start and waitForAll are for one owning thread (the message thread); jobs run on their own threads. */
class WorkerThreads
{
public:
    WorkerThreads();

    /** Waits for nothing: jobs still running are let go, each keeping what it owns. */
    ~WorkerThreads();

    WorkerThreads (const WorkerThreads&) = delete;
    WorkerThreads& operator= (const WorkerThreads&) = delete;

    /** Runs `job` on a new thread. */
    void start (std::function<void()> job);

    /** Waits until every job started so far has returned, at most `limit`, and joins their threads.
        True when none runs any more; false when the limit passed first (those threads are let go). */
    bool waitForAll (std::chrono::milliseconds limit);

    /** The number of jobs that have not yet returned. Any thread. */
    int getRunningCount() const;

private:
    struct Progress
    {
        mutable std::mutex mutex;
        std::condition_variable finished;
        int running = 0;
    };

    std::shared_ptr<Progress> progress;
    std::vector<std::thread> threads;
};

/** Shutdown's wait: for the jobs of `own` and for the flows' detached workers (waitForFlowWorkers), at most
    `limit` for all of them together. True when none runs any more. Message thread. */
bool waitForAllWorkers (WorkerThreads& own, std::chrono::milliseconds limit);
} // namespace tessary
