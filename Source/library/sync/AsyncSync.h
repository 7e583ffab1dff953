// getKavrelDataAsync: the synchronisation on a worker thread of its own, with progress reports.
#pragma once

#include "library/sync/ProfileSync.h"

namespace tessary::library
{
/** Starts the synchronisation on a detached worker and returns; see getKavrelDataAsync in the public header.
    `arguments.stage` and the two counters are ignored (the worker has its own); a null cancel flag is allowed. */
void startProfileSync (const SyncArguments& arguments, SyncStatusCallback statusCb, void* statusUser);

/** How often the watcher looks at the stage and the download counters. */
inline constexpr std::chrono::milliseconds syncWatchInterval { 100 };

/** The number of asynchronous synchronisations that have not finished their final report. */
int getRunningSyncCount();

/** Waits until none runs, at most `timeout` (negative: without limit). True when none runs. */
bool waitUntilSyncsIdle (std::chrono::milliseconds timeout);
} // namespace tessary::library
