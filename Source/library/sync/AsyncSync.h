// getKavrelDataAsync: the synchronisation on a worker thread of its own, with progress reports.
#pragma once

#include "library/sync/ProfileSync.h"

namespace tessary::library
{
/** Starts the synchronisation on a worker thread of its own and returns; see getKavrelDataAsync in the public
    header. `arguments.stage` and the two counters are ignored (the worker has its own); a null cancel flag is
    allowed. Nobody waits for the worker but an ending process: it tells running workers to stop, gives them a
    short while, and waits until the threads of those that finished are gone. A worker that cannot be started
    still gives its final report, with code 2. */
void startProfileSync (const SyncArguments& arguments, SyncStatusCallback statusCb, void* statusUser) noexcept;

/** The reports of a synchronisation that could not start: the first one when asked for, then the final one with
    code 2. Nothing when `statusCb` is null. */
void reportNotStarted (SyncStatusCallback statusCb, void* statusUser, bool withFirstReport) noexcept;

/** The number of asynchronous synchronisations whose worker has not yet finished (it counts itself out as its
    very last step, after its final report). */
int getRunningSyncCount();

/** Waits until none runs, at most `timeout` (negative: without limit). True when none runs. */
bool waitUntilSyncsIdle (std::chrono::milliseconds timeout);
} // namespace tessary::library
