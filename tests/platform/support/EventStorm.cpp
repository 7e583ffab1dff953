/*
 * Floods a window from a thread that alternates real resizes with forged ConfigureNotify events,
 * until the destructor raises `stopping` and joins. The static senders forge single events, each
 * on a short-lived connection, and need no running storm.
 */
#include "EventStorm.h"

#include "DisplayConnection.h"

#include <X11/Xlib.h>

namespace tessary::test
{
namespace
{
constexpr int largestSent = 65535;

// Every so many requests the storm waits for the server to take them, so that it floods the window's owner,
// not the server's memory.
constexpr long requestsPerSync = 500;

void send (Display* display, Window window, int width, int height)
{
    XEvent event {};
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.event = window;
    event.xconfigure.window = window;
    event.xconfigure.width = width;
    event.xconfigure.height = height;
    XSendEvent (display, window, False, StructureNotifyMask, &event);
}

/** Sends `event`, of `window`, to every client that watches the window's structure, on a connection made for it. */
void sendOnce (const std::string& name, Window window, XEvent& event)
{
    // The temporary connection lives until the end of this statement; closing it makes Xlib sync,
    // so the event reaches the server without a flush here.
    XSendEvent (DisplayConnection::open (name), window, False, StructureNotifyMask, &event);
}
} // namespace

// The connection is opened on the constructing thread, so a failure throws there. The thread is
// the last member, so both atomics exist before it starts.
EventStorm::EventStorm (const std::string& name, unsigned long window)
    : thread ([this, display = DisplayConnection::open (name), target = Window (window)]
              {
                  for (long i = 0; ! stopping.load(); ++i)
                  {
                      // Runs from 16 to 63 and back to 16 at `i` = 48. The size differs on each
                      // pass because a resize to the same size would change nothing and draw no
                      // event.
                      const auto side = unsigned (16 + i % 48);
                      XResizeWindow (display, target, side, side);
                      send (display, target, largestSent, largestSent);
                      // Counts requests issued, some of which the server may not have carried out
                      // yet.
                      resizes.store (i + 1);

                      if (i % requestsPerSync == 0)
                          XSync (display, False);
                  }
              })
{
}

EventStorm::~EventStorm()
{
    stopping = true;
    thread.join();
}

void EventStorm::sendConfigureNotify (const std::string& name, unsigned long window, int width, int height)
{
    send (DisplayConnection::open (name), Window (window), width, height);
}

void EventStorm::sendDestroyNotify (const std::string& name, unsigned long window)
{
    XEvent event {};
    event.xdestroywindow.type = DestroyNotify;
    event.xdestroywindow.event = Window (window);
    event.xdestroywindow.window = Window (window);
    sendOnce (name, Window (window), event);
}

void EventStorm::sendReparentNotify (const std::string& name, unsigned long window, unsigned long parent)
{
    XEvent event {};
    event.xreparent.type = ReparentNotify;
    event.xreparent.event = Window (window);
    event.xreparent.window = Window (window);
    event.xreparent.parent = Window (parent);
    sendOnce (name, Window (window), event);
}
} // namespace tessary::test
