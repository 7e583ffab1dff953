#pragma once

#include <functional>

namespace tessary::test
{
/** Runs `action` just before the next dock request (a _NET_SYSTEM_TRAY_OPCODE message asking to dock) that this
    process sends to a tray host, and has the sender wait for the server's answer right after it, so that an
    error the request draws is read at once: a host that goes between the icon's lookup and its request, at
    the moment of the test's choosing. Only in a program linked with -Wl,--wrap=XSendEvent. */
void beforeTheNextDockRequest (std::function<void()> action);

/** Puts Xlib's own error handler in place, which ends the process at any X error: the handler a process has
    where no framework installed one. */
void leaveXErrorsToXlib();
} // namespace tessary::test
