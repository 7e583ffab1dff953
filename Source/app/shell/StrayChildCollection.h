#pragma once

#include "platform/system/StrayChildReaper.h"

namespace tessary
{
/** Collects on the message thread, as each one ends, every child of the application that no one of ours
    collects: those the framework starts to ask the desktop's settings and stops waiting for
    (platform::StrayChildReaper), which would otherwise stay behind as finished processes.

    The message loop watches the platform's descriptor. One object at a time per process; SIGCHLD's earlier
    handling is back when it goes.

    @code
    strays = std::make_unique<StrayChildCollection>();
    @endcode */
class StrayChildCollection
{
public:
    /** Collects the strays that have ended already, and starts watching; needs the framework's message manager. */
    StrayChildCollection();
    ~StrayChildCollection();

    StrayChildCollection (const StrayChildCollection&) = delete;
    StrayChildCollection& operator= (const StrayChildCollection&) = delete;

private:
    platform::StrayChildReaper reaper;
};
} // namespace tessary
