#include "library/sync/PullTurn.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tessary::library
{
namespace
{
// Never destroyed: a synchronisation may still run on a worker while the process ends.
struct PullState
{
    std::mutex lock;
    std::condition_variable ended;
    bool running = false;
    std::uint64_t pullsEnded = 0;
    int lastOutcome = SyncResultNone;
};

PullState& getPullState()
{
    static auto* const kept = new PullState();
    return *kept;
}
} // namespace

PullTurn::PullTurn()
{
    auto& state = getPullState();
    const std::lock_guard<std::mutex> guard (state.lock);
    held = ! state.running;
    state.running = true;
    pullsEndedBefore = state.pullsEnded;
}

PullTurn::~PullTurn()
{
    if (! held)
        return;

    auto& state = getPullState();
    {
        const std::lock_guard<std::mutex> guard (state.lock);
        state.running = false;
        state.lastOutcome = outcome;
        ++state.pullsEnded;
    }
    state.ended.notify_all();
}

std::optional<int> PullTurn::waitForRunningPull (const std::function<bool()>& cancelled) const
{
    auto& state = getPullState();
    std::unique_lock<std::mutex> guard (state.lock);

    while (state.pullsEnded == pullsEndedBefore)
    {
        if (cancelled())
            return std::nullopt;

        state.ended.wait_for (guard, cancelPollInterval);
    }

    return state.lastOutcome;
}
} // namespace tessary::library
