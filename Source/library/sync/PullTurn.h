// The one HRTF pull that the synchronisations of a process run at a time.
#pragma once

#include "library/include/KavrelSpatial.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace tessary::library
{
/** How often a synchronisation asks whether it is cancelled wherever it waits: for a pull, between download
    attempts. */
inline constexpr std::chrono::milliseconds cancelPollInterval { 100 };

/** One synchronisation's turn at the process's pull. Of overlapping calls that each need a new HRTF file,
    exactly one pulls; the others wait for that pull to end and then take what it stored, rather than handing
    over a file that is not there yet.

    @code
        PullTurn turn;
        if (turn.isHeld())
            turn.finish (pull());                         // given back when the turn ends
        else
            code = turn.waitForRunningPull (cancelled);   // what the pull that ran ended with, if not cancelled
    @endcode

    Any thread; the turns of one process share one lock, which no one holds while pulling or waiting. */
class PullTurn
{
public:
    /** Takes the pull when no other turn holds it. */
    PullTurn();

    /** Gives the pull back, with the code finish() named (SyncResultNone when it never did, e.g. after an
        exception), and wakes every waiting turn. */
    ~PullTurn();

    PullTurn (const PullTurn&) = delete;
    PullTurn& operator= (const PullTurn&) = delete;

    bool isHeld() const noexcept { return held; }

    /** The result code of the pull this turn ran: SyncResultOk when it stored a file. */
    void finish (int code) noexcept { outcome = code; }

    /** For a turn that is not held: blocks until the pull that held the turn when this one was made has ended,
        or `cancelled` turns true (asked every 100 ms). The wait has no limit of its own: the pull ends within
        its own request time-outs, download attempts and stall watchdog. Returns the code the pull ended with
        (SyncResultNone when it ended without one); nothing when the wait was cancelled before the pull ended. */
    std::optional<int> waitForRunningPull (const std::function<bool()>& cancelled) const;

private:
    bool held = false;
    std::uint64_t pullsEndedBefore = 0;
    int outcome = SyncResultNone;
};
} // namespace tessary::library
