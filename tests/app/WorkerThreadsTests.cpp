// Shutdown ordering without a window: workers that write `appState` while listeners come and go. Runs under
// AddressSanitizer and ThreadSanitizer, where a listener destroyed too early or an unlocked write shows.
#include "app/shell/WorkerThreads.h"
#include "flows/FlowHooks.h"
#include "state/AppKeys.h"
#include "state/AppState.h"
#include "state/StateLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

using namespace tessary;
using namespace std::chrono_literals;

namespace
{
/** Stands for the window: a listener that does some work with what it is told. */
struct CountingListener : juce::ValueTree::Listener
{
    std::vector<int> seen;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&) override
    {
        seen.push_back ((int) tree[AppStateKeys::UserHRTFsLeft]);
    }
};

void writeUntil (juce::ValueTree tree, const std::atomic<bool>& stop, std::atomic<int>& writes)
{
    for (int value = 0; ! stop; ++value)
    {
        const ScopedStateLock lock;
        tree.setProperty (AppStateKeys::UserHRTFsLeft, value, nullptr);
        ++writes;
    }
}
} // namespace

TEST (WorkerThreads, WaitForAllJoinsFinishedJobs)
{
    WorkerThreads workers;
    std::atomic<int> done { 0 };

    for (int i = 0; i < 4; ++i)
        workers.start ([&done] { ++done; });

    EXPECT_TRUE (workers.waitForAll (10s));
    EXPECT_EQ (done.load(), 4);
    EXPECT_EQ (workers.getRunningCount(), 0);
    EXPECT_TRUE (workers.waitForAll (0ms)) << "nothing left to wait for";
}

TEST (WorkerThreads, ShutdownWaitsOnceForOwnAndFlowWorkersTogether)
{
    std::promise<void> releaseFlowWorker;
    auto flowWorkerMayEnd = releaseFlowWorker.get_future().share();

    WorkerThreads workers;
    workers.start ([] { std::this_thread::sleep_for (2500ms); });
    startDetachedFlowWorker ([flowWorkerMayEnd] { flowWorkerMayEnd.wait(); });

    // With a wait of its own for each kind, this would take 2500 ms + 3000 ms; the bound leaves a loaded machine
    // two seconds past the one deadline.
    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE (waitForAllWorkers (workers, 3000ms)) << "the flow worker still runs";
    const auto waited = std::chrono::steady_clock::now() - began;
    EXPECT_GE (waited, 2950ms);
    EXPECT_LT (waited, 5000ms) << "one deadline for all";

    releaseFlowWorker.set_value();
    EXPECT_TRUE (waitForAllWorkers (workers, 10s));
}

TEST (WorkerThreads, ShutdownOrderWithAWorkerInFlight)
{
    // Start-up: the tree, a listener on it, and a worker writing into its own copy of the tree.
    auto appState = std::make_unique<juce::ValueTree> (createAppState());
    auto listener = std::make_unique<CountingListener>();
    {
        const ScopedStateLock lock;
        appState->addListener (listener.get());
    }

    std::atomic<bool> stop { false };
    std::atomic<int> writes { 0 };
    auto workers = std::make_unique<WorkerThreads>();
    workers->start ([tree = *appState, &stop, &writes] { writeUntil (tree, stop, writes); });

    while (writes < 100)
        std::this_thread::yield();

    // Shutdown: the worker is asked to end and joined, then the listener goes, then the tree.
    stop = true;
    ASSERT_TRUE (workers->waitForAll (10s));
    {
        const ScopedStateLock lock;
        appState->removeListener (listener.get());
    }
    EXPECT_FALSE (listener->seen.empty());
    listener.reset();
    appState.reset();
    workers.reset();
}

TEST (WorkerThreads, AWorkerPastTheLimitKeepsWhatItOwnsAndMeetsNoDestroyedListener)
{
    auto appState = std::make_unique<juce::ValueTree> (createAppState());
    auto listener = std::make_unique<CountingListener>();
    {
        const ScopedStateLock lock;
        appState->addListener (listener.get());
    }

    std::promise<void> release;
    auto alive = std::make_shared<int>();
    const std::weak_ptr<int> jobAlive = alive;
    auto workers = std::make_unique<WorkerThreads>();
    workers->start ([tree = *appState, go = release.get_future().share(), alive = std::move (alive)]() mutable
    {
        go.wait(); // a request that outlasts the shutdown's patience
        const ScopedStateLock lock;
        tree.setProperty (AppStateKeys::UserHRTFsLeft, 42, nullptr);
    });

    EXPECT_FALSE (workers->waitForAll (50ms));
    EXPECT_EQ (workers->getRunningCount(), 1);

    // Everything the application owns goes while the worker still runs.
    {
        const ScopedStateLock lock;
        appState->removeListener (listener.get());
    }
    listener.reset();
    appState.reset();
    workers.reset();

    release.set_value();

    // The job and its copy of the tree are gone once its thread has ended.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (! jobAlive.expired() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (1ms);
    EXPECT_TRUE (jobAlive.expired());
}
