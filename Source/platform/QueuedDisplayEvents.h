#pragma once

namespace tessary::platform
{
/** Hands the events that the framework's display connection holds in its queue to the framework's handler, now.

    The framework handles the display's events when its connection turns readable. Its own round trips to the
    display server (a window's removal waits for the server; the repaint timer looks for finished paints) read
    the events that have arrived meanwhile into the queue, where they wait, unhandled, until the server sends
    the next one: a window's exposed area stays unpainted, a move of the window long past reaches the framework
    late. Code that the framework's handler did not call (a timer, another connection's callback) calls this
    after such a round trip, or before it relies on the framework knowing the windows as they are.

    Message thread. Without the framework's display it does nothing. */
void handleQueuedDisplayEvents();
} // namespace tessary::platform
