#pragma once

#include "platform/system/TerminationSignal.h"

#include <functional>

namespace tessary
{
/** Turns SIGTERM, which a desktop session sends its programs when it ends, into a call on the message thread,
    so that the application quits as it does from its close button: saving its user data first.

    The message loop watches the platform's signal descriptor and makes the call. One object at a time per
    process; the signal's earlier handling is back when it goes.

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
    std::function<void()> onRequest;
    platform::TerminationSignal signal;
};
} // namespace tessary
