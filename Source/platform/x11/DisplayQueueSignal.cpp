#include "platform/x11/DisplayQueueSignal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdint>

// Xlib's interface for extensions, which sets the functions that convert the events a connection reads. Last: it
// defines min and max as macros.
#include <X11/Xlibint.h>

namespace tessary::platform
{
namespace
{
using Converter = Bool (*) (Display*, XEvent*, xEvent*);
using AfterFunction = int (*) (Display*);

// Events carry a 7-bit code (the top bit says the event was sent by a client); 0 and 1 are errors and replies.
constexpr int firstEventCode = 2;
constexpr int eventCodes = 128;

/** What the signal of the process replaced, and where it counts. Written only while the connection is locked
    by the thread that uses it, read by Xlib's calls on that thread. */
struct Watch
{
    Display* display = nullptr;
    int descriptor = -1;
    std::array<Converter, eventCodes> converters {};
    AfterFunction afterFunction = nullptr;
    std::atomic<bool> counted { false };
};

Watch& getWatch()
{
    static Watch watch;
    return watch;
}

void count (Display* display)
{
    auto& watch = getWatch();

    if (display != watch.display || watch.counted.exchange (true))
        return;

    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write (watch.descriptor, &one, sizeof (one));
}

Bool convertEvent (Display* display, XEvent* event, xEvent* wire)
{
    const auto queued = getWatch().converters[(std::size_t) (wire->u.u.type & 0x7f)] (display, event, wire);

    // Events that the converter drops never reach the queue.
    if (queued)
        count (display);

    return queued;
}

/** A request that waited for its reply has flushed the buffer and read whatever came meanwhile, which the
    converter counted: only a request left in the buffer, or an event queued by a call that bypassed the
    converter, needs the loop. The framework's pointer questions, several a second, then wake nobody. */
bool leavesWork (const Display* display)
{
    return display->bufptr != display->buffer || display->qlen > 0;
}

int afterRequest (Display* display)
{
    if (leavesWork (display))
        count (display);

    const auto previous = getWatch().afterFunction;
    return previous != nullptr ? previous (display) : 0;
}
} // namespace

DisplayQueueSignal::DisplayQueueSignal (Display* connection)
    : display (connection), descriptor (::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    auto& watch = getWatch();

    if (display == nullptr || descriptor < 0 || watch.display != nullptr)
        return;

    XLockDisplay (display);
    watch.descriptor = descriptor;

    for (int code = firstEventCode; code < eventCodes; ++code)
        watch.converters[(std::size_t) code] = XESetWireToEvent (display, code, convertEvent);

    watch.afterFunction = XSetAfterFunction (display, afterRequest);
    watch.display = display;

    // Work may wait already: what was read or asked before the signal watched counts too.
    watch.counted = false;
    count (display);
    XUnlockDisplay (display);
    watching = true;
}

DisplayQueueSignal::~DisplayQueueSignal()
{
    if (watching)
    {
        auto& watch = getWatch();
        XLockDisplay (display);

        // Whatever was put in place after the signal (an extension made later) stays.
        for (int code = firstEventCode; code < eventCodes; ++code)
            if (const auto current = XESetWireToEvent (display, code, watch.converters[(std::size_t) code]); current != convertEvent)
                XESetWireToEvent (display, code, current);

        if (const auto current = XSetAfterFunction (display, watch.afterFunction); current != afterRequest)
            XSetAfterFunction (display, current);

        watch.display = nullptr;
        watch.descriptor = -1;
        XUnlockDisplay (display);
    }

    if (descriptor >= 0)
        ::close (descriptor);
}

void DisplayQueueSignal::clear() noexcept
{
    std::uint64_t counted = 0;
    [[maybe_unused]] const auto read = ::read (descriptor, &counted, sizeof (counted));
}

void DisplayQueueSignal::rearm() noexcept
{
    if (watching)
        getWatch().counted = false;
}
} // namespace tessary::platform
