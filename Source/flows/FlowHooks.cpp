/*
 * Keeps one process-wide record, guarded by a single mutex, of the clean-up request and the
 * detached workers. startDetachedFlowWorker counts a worker in, and the worker's thread counts
 * itself out and wakes waitForFlowWorkers. The started count only grows, so two readings can be
 * compared.
 */
#include "flows/FlowHooks.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace tessary
{
namespace
{
struct Hooks
{
    std::mutex lock;
    std::function<void()> cleanupRequest;
    std::condition_variable workersDone;
    int runningWorkers = 0;
    std::uint64_t startedWorkers = 0;
};

Hooks& getHooks()
{
    static Hooks hooks;
    return hooks;
}
} // namespace

void setTempFileCleanupRequest (std::function<void()> request)
{
    auto& hooks = getHooks();
    const std::scoped_lock guard (hooks.lock);
    hooks.cleanupRequest = std::move (request);
}

void requestTempFileCleanup()
{
    auto& hooks = getHooks();
    std::function<void()> request;
    {
        const std::scoped_lock guard (hooks.lock);
        // Copied so that it runs after the mutex is released; a request that came back into these
        // functions would otherwise lock the same mutex twice.
        request = hooks.cleanupRequest;
    }
    if (request)
        request();
}

void startDetachedFlowWorker (std::function<void()> body)
{
    auto& hooks = getHooks();
    {
        const std::scoped_lock guard (hooks.lock);
        // Counted before the thread exists; counting inside it would let waitForFlowWorkers see
        // zero while a worker was about to start.
        ++hooks.runningWorkers;
        ++hooks.startedWorkers;
    }

    std::thread ([&hooks, work = std::move (body)]() mutable {
        work();
        work = nullptr; // what the job holds goes before shutdown learns that the worker is done
        const std::scoped_lock guard (hooks.lock);
        --hooks.runningWorkers;
        hooks.workersDone.notify_all();
    }).detach();
}

std::uint64_t countStartedFlowWorkers()
{
    auto& hooks = getHooks();
    const std::scoped_lock guard (hooks.lock);
    return hooks.startedWorkers;
}

bool waitForFlowWorkers (int timeoutMs)
{
    auto& hooks = getHooks();
    std::unique_lock guard (hooks.lock);
    const auto idle = [&hooks] { return hooks.runningWorkers == 0; };
    if (timeoutMs < 0)
    {
        hooks.workersDone.wait (guard, idle);
        return true;
    }
    // A timeout of 0 just reports whether the workers are idle now.
    return hooks.workersDone.wait_for (guard, std::chrono::milliseconds (timeoutMs), idle);
}
} // namespace tessary
