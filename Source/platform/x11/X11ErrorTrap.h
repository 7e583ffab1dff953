#pragma once

#include <X11/Xlib.h>

namespace tessary::platform
{
/** Keeps the X errors of one connection away from the process's error handler for as long as it exists: a
    request that names a window another client has just destroyed is then answered by an error that is read
    and dropped, instead of reaching Xlib's default handler, which ends the process.

    Xlib has one error handler for the whole process. A trap puts its own in place while it exists and hands
    every error of another connection on to the handler that was there before (the framework's, say), so what
    the rest of the process set up keeps working; the handler is put back when the outermost trap ends.

    An error reaches the handler when the connection reads it, which only its own user does: so a trap made
    around every use of the connection catches all of its errors.

    @code
    const X11ErrorTrap trap (display);
    XSendEvent (display, window, False, NoEventMask, &event);
    @endcode

    Made and ended on the thread that uses the connection; traps of one thread nest. */
class X11ErrorTrap
{
public:
    explicit X11ErrorTrap (Display* connection);
    ~X11ErrorTrap();

    X11ErrorTrap (const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator= (const X11ErrorTrap&) = delete;

private:
    Display* const display;
    X11ErrorTrap* const outer;
    XErrorHandler replaced = nullptr;

    static int takeError (Display* display, XErrorEvent* error);
};
} // namespace tessary::platform
