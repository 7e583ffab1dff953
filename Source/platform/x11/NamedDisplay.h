#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace tessary::platform
{
/** How long a launch waits for the display it is given to answer: a server that answers does so at once. */
inline constexpr std::chrono::milliseconds displayAnswerLimit { 5000 };

/** Why this process cannot show windows on the display that the environment names for it (DISPLAY): none is
    named, the one named takes no connection from it, or it does not answer within `limit` (a frozen server, a
    forwarding whose other end has gone). Nothing when it can.

    Where none is named the framework would open the machine's first display, which may belong to another session
    or user; where the one named takes no connection, it would run on without a window; and where it does not
    answer, the framework's opening would wait for it without end. So a launch asks first, on a connection of its
    own, opened by a child process that is ended when the limit passes, so that nothing of this process waits on
    it. Call it before the process starts any thread: the child is a copy of this process that runs no program of
    its own. */
std::optional<std::string> whyNoWindowCanShow (std::chrono::milliseconds limit = displayAnswerLimit);
} // namespace tessary::platform
