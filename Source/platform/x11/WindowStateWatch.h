#pragma once

#include <functional>
#include <memory>

namespace tessary::platform
{
/** Tells whenever a top-level window of the application may have come onto the screen or left it: the window
    was mapped, unmapped or destroyed, or the window manager changed its state (minimised it or brought it back,
    hid it or showed it), whoever asked for that: the application itself, or the user through the window manager.
    What the window's state is now, the caller reads itself.

    It listens over a connection of its own to the display that DISPLAY names, which the framework's event loop
    serves: it takes no time while nothing happens. A window that goes meanwhile, or a display that ends, ends
    the telling and nothing else.

    @code
    WindowStateWatch watch (peer->getNativeHandle(), [this] { checkWhetherShown(); });
    @endcode

    Message thread. Without a display it tells nothing. */
class WindowStateWatch
{
public:
    /** `window` is the framework's native handle of the window. */
    WindowStateWatch (void* window, std::function<void()> onChange);
    ~WindowStateWatch();

    WindowStateWatch (const WindowStateWatch&) = delete;
    WindowStateWatch& operator= (const WindowStateWatch&) = delete;

private:
    class Connection;
    std::unique_ptr<Connection> connection;
};
} // namespace tessary::platform
