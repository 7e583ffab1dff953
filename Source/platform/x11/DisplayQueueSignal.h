#pragma once

#include <X11/Xlib.h>

namespace tessary::platform
{
/** An event counter that turns readable whenever an X connection has work that no wait on its socket would
    show: events that a call of the process read from the server into the connection's queue, and requests
    written into its buffer but not yet sent.

    A loop that sleeps until the connection's socket turns readable misses both. Any call that waits for a
    reply, or flushes, also reads the events that have arrived meanwhile: they then wait in the queue, and the
    socket has nothing more to say, until the server sends the next event. A request made outside the loop's
    handling of events waits in the buffer until something flushes it. Watching this counter beside the socket,
    the loop comes round to both.

    It counts from Xlib's own points of call for this: the function Xlib calls to convert each event it reads
    (for every event code, core and extension alike) and the function it calls after each request. Xlib keeps
    them per connection; one signal per process at a time, which puts back what it replaced when it ends. A new
    signal is readable at once: work may wait already.

    @code
    DisplayQueueSignal signal (display);
    // wait on signal.getDescriptor() beside ConnectionNumber (display); when it is readable:
    signal.clear();
    // ... flush, and take every queued event ...
    signal.rearm();
    @endcode

    Made, cleared, rearmed and ended on the thread that uses the connection. */
class DisplayQueueSignal
{
public:
    explicit DisplayQueueSignal (Display* display);
    ~DisplayQueueSignal();

    DisplayQueueSignal (const DisplayQueueSignal&) = delete;
    DisplayQueueSignal& operator= (const DisplayQueueSignal&) = delete;

    /** False when no counter could be made, or another signal watches a connection already: it then counts
        nothing. */
    bool isValid() const noexcept { return watching; }

    int getDescriptor() const noexcept { return descriptor; }

    /** Empties the counter, which stays quiet until rearm(): what is read or asked meanwhile is being served. */
    void clear() noexcept;

    /** The queue has been emptied and the buffer flushed: the next event read or request made counts again. */
    void rearm() noexcept;

private:
    Display* const display;
    const int descriptor;
    bool watching = false;
};
} // namespace tessary::platform
