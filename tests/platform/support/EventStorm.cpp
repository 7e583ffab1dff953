#include "EventStorm.h"

#include <X11/Xlib.h>

#include <stdexcept>

namespace tessary::test
{
namespace
{
constexpr int largestSent = 65535;

// Every so many requests the storm waits for the server to take them, so that it floods the window's owner,
// not the server's memory.
constexpr long requestsPerSync = 500;

Display* open (const std::string& name)
{
    auto* display = XOpenDisplay (name.c_str());

    if (display == nullptr)
        throw std::runtime_error ("no display " + name);

    return display;
}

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
    auto* display = open (name);
    XSendEvent (display, window, False, StructureNotifyMask, &event);
    XCloseDisplay (display);
}
} // namespace

EventStorm::EventStorm (const std::string& name, unsigned long window)
    : thread ([this, display = open (name), target = Window (window)]
              {
                  for (long i = 0; ! stopping.load(); ++i)
                  {
                      const auto side = unsigned (16 + i % 48);
                      XResizeWindow (display, target, side, side);
                      send (display, target, largestSent, largestSent);
                      resizes.store (i + 1);

                      if (i % requestsPerSync == 0)
                          XSync (display, False);
                  }

                  XCloseDisplay (display);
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
    auto* display = open (name);
    send (display, Window (window), width, height);
    XCloseDisplay (display);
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
