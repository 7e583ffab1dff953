#pragma once

#include "platform/system/SignalPipe.h"

namespace tessary::platform
{
/** Collects the children of this process that have ended and that no one of ours collects (ChildClaims): those
    that a library started and then stopped waiting for, such as the framework's questions to the desktop's
    settings program, which it leaves behind when they take longer than it waits. Uncollected, each would stay a
    finished process for as long as this one lives.

    Each time a child ends (SIGCHLD) the signal handler only writes a byte to a pipe; the loop that watches the
    descriptor calls collectStrays on its own thread.

    One object at a time per process; the signal's earlier handling is back once it goes.

    @code
    platform::StrayChildReaper reaper;
    eventLoop.watchForReading (reaper.getDescriptor(), [&] { reaper.collectStrays(); });
    @endcode */
class StrayChildReaper
{
public:
    /** Collects the strays that have ended already, and watches for more. */
    StrayChildReaper();

    StrayChildReaper (const StrayChildReaper&) = delete;
    StrayChildReaper& operator= (const StrayChildReaper&) = delete;

    /** The descriptor that turns readable when a child has ended; -1 when no pipe could be made, in which case
        the strays are collected only when collectStrays is called. */
    int getDescriptor() const noexcept { return ends.getDescriptor(); }

    /** Takes what the signal wrote and collects every ended child that no one claims; how many it collected. */
    int collectStrays();

private:
    SignalPipe ends;
};
} // namespace tessary::platform
