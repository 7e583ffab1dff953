#pragma once

#include <memory>

namespace tessary::platform
{
/** Hands the events that the framework's display connection holds in its queue to the framework's handler, now.

    The framework handles the display's events when its connection turns readable. Its own round trips to the
    display server (a window's removal waits for the server; the repaint timer looks for finished paints) read
    the events that have arrived meanwhile into the queue, where they wait, unhandled, until the server sends
    the next one. A DisplayQueueWatch brings the loop round to them; code that relies on the framework knowing
    the windows as they are before the loop comes round (a menu about to open, say) calls this itself.

    Message thread. Without the framework's display it does nothing. */
void handleQueuedDisplayEvents();

/** Keeps the framework's display connection served for as long as it exists: events that any round trip read
    into the connection's queue are handled on the loop's next turn, and requests made outside the framework's
    handling of events (in a timer, a posted call, another descriptor's callback) are sent then, instead of
    waiting for the server's next event, which may come only when the user next moves the pointer.

    The application makes one once the framework's display is open and its windows exist, and keeps it until
    before the framework closes the display. Message thread. Without the framework's display it does nothing. */
class DisplayQueueWatch
{
public:
    DisplayQueueWatch();
    ~DisplayQueueWatch();

    DisplayQueueWatch (const DisplayQueueWatch&) = delete;
    DisplayQueueWatch& operator= (const DisplayQueueWatch&) = delete;

private:
    class Service;
    std::unique_ptr<Service> service;
};
} // namespace tessary::platform
