// When the signal of a connection turns readable: for work that a wait on the connection's socket would miss, and
// not for a question that left nothing waiting, which the framework asks several times a second.
// GoogleTest first: X11 defines None and Bool as macros.
#include <gtest/gtest.h>

#include "platform/x11/DisplayQueueSignal.h"

#include "DisplayConnection.h"
#include "VirtualDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <functional>

using tessary::platform::DisplayQueueSignal;
using tessary::test::DisplayConnection;
using tessary::test::VirtualDisplay;

namespace
{
bool isReadable (int descriptor)
{
    pollfd watched { descriptor, POLLIN, 0 };
    return ::poll (&watched, 1, 0) == 1;
}

struct Case
{
    const char* what;
    std::function<void (::Display* watched, ::Display* other, ::Window window)> act;
    bool signalled;
};

void askWhereThePointerIs (::Display* watched, ::Window window)
{
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    XQueryPointer (watched, window, &root, &child, &rootX, &rootY, &x, &y, &mask);
}

const Case cases[] = {
    { "a question answered with nothing else waiting",
      [] (::Display* watched, ::Display*, ::Window window) { askWhereThePointerIs (watched, window); }, false },
    { "a request left in the buffer",
      [] (::Display* watched, ::Display*, ::Window window)
      {
          const long mark = 7;
          XChangeProperty (watched, window, XA_WM_NAME, XA_CARDINAL, 32, PropModeReplace,
                           reinterpret_cast<const unsigned char*> (&mark), 1);
      },
      true },
    { "an event that a question read into the queue",
      [] (::Display* watched, ::Display* other, ::Window window)
      {
          XMoveWindow (other, window, 30, 40);
          XSync (other, False);
          askWhereThePointerIs (watched, window);
      },
      true },
};
} // namespace

TEST (DisplayQueueSignal, CountsOnlyWorkThatTheSocketWouldNotShow)
{
    const VirtualDisplay display;
    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.what);
        const DisplayConnection watched (display.getName());
        const DisplayConnection other (display.getName());
        ASSERT_TRUE (watched.isOpen());
        ASSERT_TRUE (other.isOpen());

        const auto window = XCreateSimpleWindow (watched.get(), DefaultRootWindow (watched.get()), 0, 0, 10, 10, 0, 0, 0);
        XSelectInput (watched.get(), window, StructureNotifyMask);
        XSync (watched.get(), False);

        DisplayQueueSignal signal (watched.get());
        ASSERT_TRUE (signal.isValid());
        EXPECT_TRUE (isReadable (signal.getDescriptor())) << "a new signal counts what may wait already";
        signal.clear();
        signal.rearm();
        ASSERT_FALSE (isReadable (signal.getDescriptor()));

        test.act (watched.get(), other.get(), window);
        EXPECT_EQ (isReadable (signal.getDescriptor()), test.signalled);
    }
}
