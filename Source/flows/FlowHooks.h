#pragma once

#include <cstdint>
#include <functional>

namespace tessary
{
/** What the flows need from the application without depending on its window code.

    The application sets the temp-file clean-up request once at start-up, e.g.
    @code
    setTempFileCleanupRequest ([] { postCommand (AppCommandId::ClearTempFiles); });
    @endcode
    Until it is set, the request does nothing. */
void setTempFileCleanupRequest (std::function<void()> request);

/** Asks for command 5 "ClearTempFiles" through the request the application set. Any thread; the request must
    only post (it is called outside the state lock, but from worker threads). */
void requestTempFileCleanup();

/** Waits until every detached worker that the flows started (the software-update appliers of
    refreshFromStatusCheck) has returned, at most `timeoutMs` milliseconds (negative: no limit). True when none
    runs any more. Shutdown calls it before `appState` and its listeners go. */
bool waitForFlowWorkers (int timeoutMs);

/** How many detached workers the flows have started so far: two readings tell whether anything started one in
    between. */
std::uint64_t countStartedFlowWorkers();

/** Runs `body` on a detached thread that waitForFlowWorkers waits for. */
void startDetachedFlowWorker (std::function<void()> body);
} // namespace tessary
