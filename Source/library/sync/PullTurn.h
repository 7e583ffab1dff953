// The one HRTF pull that the synchronisations of a process run at a time.
#pragma once

#include "library/include/KavrelSpatial.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tessary::library
{
/** How often a synchronisation asks whether it is cancelled wherever it waits: for a pull, between download
    attempts. */
inline constexpr std::chrono::milliseconds cancelPollInterval { 100 };

/** How a pull ended, as the turns that waited for it learn it. */
struct PullOutcome
{
    /** SyncResultOk when the pull stored the file of `hrtfId`; the code the pull failed with when the service or
        the download answered it so; SyncResultNone when the pull gave no answer of its own (its call was
        cancelled or failed inside). */
    int code = SyncResultNone;
    /** The HRTF id whose file the pull fetched; empty when it ended before a reply named one. */
    juce::String hrtfId;
    /** The session key the pull ran for: its failure is that session's answer alone. */
    juce::String sessionKey;
};

/** One synchronisation's turn at the process's pull. Of overlapping calls that need a new HRTF file, one pulls at
    a time; the others wait for that pull to end and learn what it brought, so that none hands over a file that
    is not there yet, and none fetches again what the pull has just stored.

    @code
        for (;;)                                              // until this call's file is settled
        {
            PullTurn turn;
            if (turn.isHeld())
            {
                turn.finish (pull());                         // published when the turn ends
                break;
            }
            const auto outcome = turn.waitForRunningPull (cancelled);
            if (! outcome.has_value() || settles (*outcome))  // cancelled, or the pull answered for this file
                break;
        }                                                     // otherwise a turn of its own
    @endcode

    Any thread; the turns of one process share one lock, which no one holds while pulling or waiting. */
class PullTurn
{
public:
    /** Takes the pull when no other turn holds it; otherwise becomes a wait for the pull running now. */
    PullTurn();

    /** Gives the pull back, publishing the outcome finish() named (code SyncResultNone when it never did, e.g.
        after an exception), and wakes every turn that waits for it. */
    ~PullTurn();

    PullTurn (const PullTurn&) = delete;
    PullTurn& operator= (const PullTurn&) = delete;

    bool isHeld() const noexcept { return held; }

    /** For a held turn: how the pull it ran ended. */
    void finish (PullOutcome outcomeOfPull) { outcome = std::move (outcomeOfPull); }

    /** For a turn that is not held: blocks until the pull that held the turn when this one was made has ended,
        or `cancelled` turns true (asked every 100 ms). The wait has no limit of its own: the pull ends within
        its own request time-outs, download attempts and stall watchdog. Returns that pull's outcome; nothing
        when the wait was cancelled before the pull ended. */
    std::optional<PullOutcome> waitForRunningPull (const std::function<bool()>& cancelled) const;

private:
    struct RunningPull;
    struct Turns;
    static Turns& getTurns();

    std::shared_ptr<RunningPull> pull;
    bool held = false;
    PullOutcome outcome;
};
} // namespace tessary::library
