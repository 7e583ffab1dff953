#pragma once

#include <memory>

namespace tessary::platform
{
/** Keeps a notification-area icon's native window shown at a usable size in an XEmbed system-tray host (X11).

    The framework asks the host to dock the icon and then maps the window itself, before the host has taken
    it. Taking it, the host reparents the window, which unmaps it; hosts built on GtkSocket read that unmap as
    the icon withdrawing itself, show it anyway and size it as a withdrawn icon: one pixel wide. Besides, the
    framework can leave the host's reparent and resize of the window unread in its event queue until some
    later event arrives, and meanwhile paints the icon at its old size of one pixel.

    So this watches the window on a connection of its own. Whenever a host has placed or resized it, it
    rewrites the window's XEmbed info, by which a client asks its embedder to show it (and which wakes the
    framework to read what it has queued), after asking, when the slot is not square, for a square as high as
    the slot. It asks again whenever the framework, setting the window's bounds, drops that request from the
    window's size hints. Hosts that give every icon a square slot of their own size keep it.

    @code
    DockedTrayIcon dock (component.getWindowHandle()); // before the framework docks the window
    @endcode

    Made, used and destroyed on the message thread, whose event loop reads its connection. Without an X
    display, or given no window, it does nothing. */
class DockedTrayIcon
{
public:
    /** `nativeWindow` is the icon's X window (the framework's native handle), or nullptr. */
    explicit DockedTrayIcon (void* nativeWindow);
    ~DockedTrayIcon();

    DockedTrayIcon (const DockedTrayIcon&) = delete;
    DockedTrayIcon& operator= (const DockedTrayIcon&) = delete;

private:
    class Connection;
    std::unique_ptr<Connection> connection;
};
} // namespace tessary::platform
