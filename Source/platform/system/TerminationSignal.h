#pragma once

#include "platform/system/SignalPipe.h"

namespace tessary::platform
{
/** SIGTERM, which a desktop session sends its programs when it ends, as a descriptor that an event loop can
    watch: the signal handler only writes a byte to a pipe, and the loop reads it with takeRequests() on its
    own thread, where anything may be done.

    One object at a time per process; the signal's earlier handling is back once it goes.

    @code
    platform::TerminationSignal signal;
    eventLoop.watchForReading (signal.getDescriptor(), [&] { if (signal.takeRequests()) quit(); });
    @endcode */
class TerminationSignal
{
public:
    TerminationSignal();

    /** The descriptor that turns readable when the signal came; -1 when no pipe could be made, in which case
        SIGTERM keeps its earlier handling. */
    int getDescriptor() const noexcept { return pipe.getDescriptor(); }

    /** Reads everything pending: true when the signal came at least once since the last call. Several signals
        make one request. */
    bool takeRequests() { return pipe.take(); }

private:
    SignalPipe pipe;
};
} // namespace tessary::platform
