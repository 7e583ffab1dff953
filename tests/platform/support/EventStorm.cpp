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
} // namespace tessary::test
