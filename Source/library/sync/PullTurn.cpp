#include "library/sync/PullTurn.h"

#include <condition_variable>
#include <mutex>

namespace tessary::library
{
/** One pull, shared by the turn that runs it and the turns that wait for it, so that each waiter learns the
    outcome of the very pull it waited for, however many pulls have run since. Guarded by the turns' lock. */
struct PullTurn::RunningPull
{
    bool ended = false;
    PullOutcome outcome;
};

/** The turns of the process: the pull running now, if any. */
struct PullTurn::Turns
{
    std::mutex lock;
    std::condition_variable ended;
    std::shared_ptr<RunningPull> running;
};

PullTurn::Turns& PullTurn::getTurns()
{
    // Never destroyed: a synchronisation may still run on a worker while the process ends.
    static auto* const kept = new Turns();
    return *kept;
}

PullTurn::PullTurn()
{
    auto& turns = getTurns();
    const std::lock_guard<std::mutex> guard (turns.lock);

    if (turns.running == nullptr)
    {
        turns.running = std::make_shared<RunningPull>();
        held = true;
    }

    pull = turns.running;
}

PullTurn::~PullTurn()
{
    if (! held)
        return;

    auto& turns = getTurns();
    {
        const std::lock_guard<std::mutex> guard (turns.lock);
        pull->outcome = std::move (outcome);
        pull->ended = true;
        turns.running.reset();
    }
    turns.ended.notify_all();
}

std::optional<PullOutcome> PullTurn::waitForRunningPull (const std::function<bool()>& cancelled) const
{
    auto& turns = getTurns();
    std::unique_lock<std::mutex> guard (turns.lock);

    while (! pull->ended)
    {
        if (cancelled())
            return std::nullopt;

        turns.ended.wait_for (guard, cancelPollInterval);
    }

    return pull->outcome;
}
} // namespace tessary::library
