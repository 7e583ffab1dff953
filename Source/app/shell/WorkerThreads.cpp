/*
 * Runs jobs on threads of their own and counts those still running in a record that the object and
 * its threads share. start() raises the count, the thread lowers it and signals, and waitForAll()
 * sleeps on that signal before it joins or detaches.
 */
#include "app/shell/WorkerThreads.h"

#include "flows/FlowHooks.h"

#include <algorithm>

namespace tessary
{
WorkerThreads::WorkerThreads() : progress (std::make_shared<Progress>()) {}

WorkerThreads::~WorkerThreads()
{
    for (auto& thread : threads)
        if (thread.joinable())
            thread.detach();
}

void WorkerThreads::start (std::function<void()> job)
{
    {
        // Counted before the thread exists, so a wait that follows at once cannot see zero and
        // miss this job.
        const std::scoped_lock lock (progress->mutex);
        ++progress->running;
    }

    // The thread holds the progress record itself, so it may finish after this object is gone.
    threads.emplace_back ([shared = progress, work = std::move (job)]
    {
        work();

        const std::scoped_lock lock (shared->mutex);
        --shared->running;
        shared->finished.notify_all();
    });
}

bool WorkerThreads::waitForAll (std::chrono::milliseconds limit)
{
    bool allDone = false;
    {
        std::unique_lock lock (progress->mutex);
        allDone = progress->finished.wait_for (lock, limit, [this] { return progress->running == 0; });
    }

    for (auto& thread : threads)
        if (thread.joinable())
        {
            // With the count at zero every job has returned, so join waits only for the threads'
            // last few steps.
            if (allDone)
                thread.join();
            else
                thread.detach();
        }

    threads.clear();
    return allDone;
}

int WorkerThreads::getRunningCount() const
{
    const std::scoped_lock lock (progress->mutex);
    return progress->running;
}

bool waitForAllWorkers (WorkerThreads& own, std::chrono::milliseconds limit)
{
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + limit;
    const bool ownStopped = own.waitForAll (limit);
    // Both waits share one deadline: with a limit of 3000 ms, if the first takes 1200, the second
    // gets about 1800. An overrun would give a negative rest, so it is raised to 0.
    const auto left = std::max (milliseconds (0), ceil<milliseconds> (deadline - steady_clock::now()));
    const bool flowsStopped = waitForFlowWorkers (static_cast<int> (left.count()));
    return ownStopped && flowsStopped;
}
} // namespace tessary
