#pragma once

#include <functional>
#include <memory>

namespace tessary::platform
{
/** Keeps a notification-area icon's native window shown at a usable size in an XEmbed system-tray host (X11).

    The framework asks the host to dock the icon and then maps the window itself, often before the host has
    taken it. A window mapped at the root is framed by any window manager that runs, and a host that then
    reparents it sees it unmapped on the way in, which hosts built on GtkSocket or icewm's tray read as the
    icon withdrawing itself: shown one pixel wide, or not at all. So where a host is there, the icon's owner
    keeps the window unmapped until `onDocked` says the host has taken it; the host maps it, as the window's
    XEmbed info asks. Besides, the framework can leave the host's reparent and resize of the window unread in
    its event queue until some later event arrives, and meanwhile paints the icon at its old size of one pixel.

    So this watches the window on a connection of its own. Whenever a host has placed or resized it, it
    rewrites the window's XEmbed info, by which a client asks its embedder to show it (and which wakes the
    framework to read what it has queued), after asking for a square as high as the slot: hosts built on
    GtkSocket size an icon by that request, and the Xfce panel leaves out an icon that asks for no size. It asks
    again whenever the framework, setting the window's bounds, drops that request from the window's size
    hints. Hosts that give every icon a square slot of their own size keep it.

    @code
    DockedTrayIcon dock (component.getWindowHandle(), [&] { showTheIcon(); }); // before the framework docks it
    @endcode

    Made, used and destroyed on the message thread, whose event loop reads its connection and calls
    `onDocked`. Without an X display, or given no window, it does nothing. */
class DockedTrayIcon
{
public:
    /** `nativeWindow` is the icon's X window (the framework's native handle), or nullptr; `onDocked` is called
        once, when a host has first taken the window. */
    DockedTrayIcon (void* nativeWindow, std::function<void()> onDocked);
    ~DockedTrayIcon();

    DockedTrayIcon (const DockedTrayIcon&) = delete;
    DockedTrayIcon& operator= (const DockedTrayIcon&) = delete;

    /** Whether a tray host is there to take the window and has not taken it yet. */
    bool isAwaitingAHost() const;

private:
    class Connection;
    std::unique_ptr<Connection> connection;
};
} // namespace tessary::platform
