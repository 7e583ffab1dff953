#pragma once

#include <functional>

#include <signal.h>

namespace tessary
{
/** Turns SIGTERM, which a desktop session sends its programs when it ends, into a call on the message thread,
    so that the application quits as it does from its close button: saving its user data first.

    The signal handler only writes a byte to a pipe; the message loop watches the pipe and makes the call. One
    object at a time per process; it puts back the signal's earlier handling when it goes.

    @code
    termination = std::make_unique<TerminationRequest> ([this] { systemRequestedQuit(); });
    @endcode */
class TerminationRequest
{
public:
    /** Starts watching; needs the framework's message manager. */
    explicit TerminationRequest (std::function<void()> onRequest);
    ~TerminationRequest();

    TerminationRequest (const TerminationRequest&) = delete;
    TerminationRequest& operator= (const TerminationRequest&) = delete;

private:
    void handlePendingRequests();

    std::function<void()> onRequest;
    int readEnd = -1;
    struct sigaction previousHandling {};
};
} // namespace tessary
