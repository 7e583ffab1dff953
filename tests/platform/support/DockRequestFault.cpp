/*
 * Steps in front of XSendEvent by the linker's wrapping: calls arrive at `__wrap_XSendEvent`,
 * which passes them on through `__real_XSendEvent`. A stored action turns the next dock request
 * into the trigger that runs it first.
 */
#include "DockRequestFault.h"

#include <X11/Xlib.h>

#include <utility>

extern "C" Status __real_XSendEvent (Display* display, Window window, Bool propagate, long mask, XEvent* event);
extern "C" Status __wrap_XSendEvent (Display* display, Window window, Bool propagate, long mask, XEvent* event);

namespace
{
// The tray manager's opcode that asks it to embed a window.
constexpr long requestDock = 0;

std::function<void()> pendingAction;

bool isDockRequest (Display* display, const XEvent& event)
{
    // With True the lookup creates no atom.
    return event.type == ClientMessage && event.xclient.data.l[1] == requestDock
           && event.xclient.message_type == XInternAtom (display, "_NET_SYSTEM_TRAY_OPCODE", True);
}
} // namespace

Status __wrap_XSendEvent (Display* display, Window window, Bool propagate, long mask, XEvent* event)
{
    if (pendingAction == nullptr || ! isDockRequest (display, *event))
        return __real_XSendEvent (display, window, propagate, mask, event);

    // Emptied before it runs, so the action fires once, even if it sends a dock request itself.
    std::exchange (pendingAction, nullptr)();
    const auto status = __real_XSendEvent (display, window, propagate, mask, event);
    XSync (display, False);
    return status;
}

namespace tessary::test
{
void beforeTheNextDockRequest (std::function<void()> action)
{
    pendingAction = std::move (action);
}

void leaveXErrorsToXlib()
{
    XSetErrorHandler (nullptr);
}
} // namespace tessary::test
