#pragma once

#include <chrono>
#include <string>

namespace tessary::test
{
/** A click that meets the moment when an X client waits for the display's answer to a question of its (a round
    trip): the display's events that come meanwhile reach the client together with the answer, and Xlib puts them
    into the connection's queue, where a loop that only watches the connection's socket does not see them.

    The pointer goes to (x, y) and the client is let take the move; then the display is held (a server grab, so
    that it answers no other client) until the client's main thread waits on its connection alone, the first
    button is pressed and released there, and the display is let go. Whatever the client does next, it does with
    no further input: the pointer stays where it is.

    @code
    ASSERT_TRUE (clickWhileTheClientWaitsForTheDisplay (display.getName(), application->getProcessId(), 400, 300));
    @endcode

    `processId` must be a process the test may look into (a child of the test, say). False when the client was
    not seen waiting for the display within `limit`; no click is made then. */
bool clickWhileTheClientWaitsForTheDisplay (const std::string& display, int processId, int x, int y,
                                            std::chrono::milliseconds limit = std::chrono::seconds (20));
} // namespace tessary::test
