#include "RoundTripClick.h"

#include "DisplayConnection.h"
#include "ProcessFiles.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <sys/syscall.h>

#include <memory>
#include <sstream>
#include <thread>

namespace tessary::test
{
namespace
{
/** How many descriptors the main thread of `processId` waits on in poll now; 0 while it does anything else. */
int descriptorsWaitedOn (int processId)
{
    // "<call number> <arguments...>" of the call the thread is blocked in; poll's and ppoll's second argument is the
    // number of descriptors.
    std::istringstream call (readProcessFile ("/proc/" + std::to_string (processId) + "/syscall"));
    long number = -1;
    std::string descriptors, count;
    call >> number >> descriptors >> count;

    if (! call || (number != SYS_poll && number != SYS_ppoll))
        return 0;

    return (int) std::stol (count, nullptr, 16);
}

/** Waits until `test` holds for the waits of `processId`, at most until `deadline`. */
template <typename Test>
bool waitForTheWait (int processId, std::chrono::steady_clock::time_point deadline, Test test)
{
    while (! test (descriptorsWaitedOn (processId)))
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    return true;
}
} // namespace

bool clickWhileTheClientWaitsForTheDisplay (const std::string& display, int processId, int x, int y,
                                            std::chrono::milliseconds limit)
{
    const DisplayConnection connection (display);
    if (! connection.isOpen())
        return false;

    auto* const d = connection.get();
    const auto deadline = std::chrono::steady_clock::now() + limit;

    // The client takes the move, and whatever the pointer lights up, in its event loop: it waits on all its
    // descriptors once it is done.
    XTestFakeMotionEvent (d, -1, x, y, CurrentTime);
    XSync (d, False);
    if (! waitForTheWait (processId, deadline, [] (int descriptors) { return descriptors > 1; }))
        return false;

    // Held, the display answers none of the client's questions: its next round trip waits on its connection alone.
    XGrabServer (d);
    XSync (d, False);
    const bool waiting = waitForTheWait (processId, deadline, [] (int descriptors) { return descriptors == 1; });

    if (waiting)
    {
        XTestFakeButtonEvent (d, 1, True, CurrentTime);
        XTestFakeButtonEvent (d, 1, False, CurrentTime);
    }

    XUngrabServer (d);
    XSync (d, False);
    return waiting;
}
} // namespace tessary::test
