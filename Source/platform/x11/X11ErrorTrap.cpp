#include "platform/x11/X11ErrorTrap.h"

#include <atomic>

namespace tessary::platform
{
namespace
{
// The traps of this thread, innermost first: errors of their connections are read here.
thread_local X11ErrorTrap* innermost = nullptr;

// The handler that was in place before the outermost trap; errors read on other threads go there as well.
std::atomic<XErrorHandler> passedOn { nullptr };
} // namespace

X11ErrorTrap::X11ErrorTrap (Display* connection) : display (connection), outer (innermost)
{
    if (outer == nullptr)
    {
        replaced = XSetErrorHandler (takeError);

        if (replaced != takeError)
            passedOn = replaced;
    }

    innermost = this;
}

X11ErrorTrap::~X11ErrorTrap()
{
    innermost = outer;

    if (outer != nullptr)
        return;

    // Whoever put a handler of their own in place meanwhile keeps it.
    if (const auto current = XSetErrorHandler (replaced); current != takeError)
        XSetErrorHandler (current);
}

int X11ErrorTrap::takeError (Display* display, XErrorEvent* error)
{
    for (const auto* trap = innermost; trap != nullptr; trap = trap->outer)
        if (trap->display == display)
            return 0;

    const auto previous = passedOn.load();
    return previous != nullptr ? previous (display, error) : 0;
}
} // namespace tessary::platform
