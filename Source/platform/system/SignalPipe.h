#pragma once

namespace tessary::platform
{
/** A signal as a descriptor that an event loop can watch: the signal's handler only writes a byte to a pipe, and
    the loop reads them with take() on its own thread, where anything may be done.

    One object per signal at a time per process; the signal's earlier handling is back once it goes.

    @code
    SignalPipe ends (SIGCHLD);
    eventLoop.watchForReading (ends.getDescriptor(), [&] { if (ends.take()) collectChildren(); });
    @endcode */
class SignalPipe
{
public:
    /** Handles `signal` from now on; a stopped or continued child is no SIGCHLD for it. */
    explicit SignalPipe (int signal);
    ~SignalPipe();

    SignalPipe (const SignalPipe&) = delete;
    SignalPipe& operator= (const SignalPipe&) = delete;

    /** The descriptor that turns readable when the signal came; -1 when no pipe could be made, in which case the
        signal keeps its earlier handling. */
    int getDescriptor() const noexcept { return readEnd; }

    /** Reads everything pending: true when the signal came at least once since the last call. Several signals
        make one. */
    bool take();

private:
    const int signal;
    int readEnd = -1;
};
} // namespace tessary::platform
