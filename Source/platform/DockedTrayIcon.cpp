#include "platform/DockedTrayIcon.h"

#include <juce_events/juce_events.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace tessary::platform
{
namespace
{
// The _XEMBED_INFO words: the protocol version the framework announces, and XEMBED_MAPPED, the flag by which
// a client asks its embedder to show it.
constexpr unsigned long xembedVersion = 0;
constexpr unsigned long xembedMapped = 1;

/** Where the window sits: in which window, and how large. */
struct Placement
{
    Window root = None;
    Window parent = None;
    unsigned int width = 0;
    unsigned int height = 0;

    bool operator== (const Placement&) const = default;

    bool isInAHost() const { return parent != None && parent != root; }
};
} // namespace

// A connection of our own: the framework keeps its own to itself. X errors (none is expected: the window
// outlives this object) reach the process's error handler, which the framework installs and which only
// reports them.
class DockedTrayIcon::Connection
{
public:
    Connection (Display* opened, Window icon, std::function<void()> whenDocked)
        : display (opened, XCloseDisplay), window (icon), onDocked (std::move (whenDocked))
    {
        XSelectInput (display.get(), window, StructureNotifyMask | PropertyChangeMask);
        XFlush (display.get());
        juce::LinuxEventLoop::registerFdCallback (ConnectionNumber (display.get()), [this] (int) { readEvents(); });
    }

    ~Connection() { juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (display.get())); }

    Connection (const Connection&) = delete;
    Connection& operator= (const Connection&) = delete;

    bool isDocked() const { return followed.isInAHost(); }

    /** Whether a tray host owns the screen's tray selection, and so takes the window when asked to. */
    bool hasAHost() const
    {
        const auto selection = "_NET_SYSTEM_TRAY_S" + std::to_string (DefaultScreen (display.get()));
        return XGetSelectionOwner (display.get(), XInternAtom (display.get(), selection.c_str(), False)) != None;
    }

private:
    std::unique_ptr<Display, int (*) (Display*)> display;
    const Window window;
    std::function<void()> onDocked;
    Placement followed;

    void readEvents()
    {
        // The round trips of followHost can read further events into the queue, where the descriptor no
        // longer shows them: so the queue is read until it is empty.
        while (XPending (display.get()) > 0)
        {
            XEvent event;
            XNextEvent (display.get(), &event);

            if (event.type == ReparentNotify || event.type == ConfigureNotify
                || (event.type == PropertyNotify && event.xproperty.atom == XA_WM_NORMAL_HINTS))
                followHost();
        }
    }

    /** Called whenever the host may have placed or sized the window, or the framework rewritten its hints
        (it does so whenever it sets the window's bounds, forgetting the minimum size). */
    void followHost()
    {
        const auto placement = currentPlacement();

        if (! placement.has_value())
            return;

        const bool moved = *placement != followed;
        const bool firstDocked = ! isDocked() && placement->isInAHost();
        followed = *placement;

        if (! followed.isInAHost())
            return;

        const auto side = static_cast<int> (std::max (followed.width, followed.height));
        const bool asked = ! asksForSquare (side);

        if (asked)
            requestSquare (side);

        if (moved || asked)
            askToBeShown();

        XFlush (display.get());

        if (firstDocked && onDocked != nullptr)
            std::exchange (onDocked, nullptr)();
    }

    std::optional<Placement> currentPlacement() const
    {
        Placement placement;
        Window* children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display.get(), window, &placement.root, &placement.parent, &children, &count) == 0)
            return std::nullopt;

        if (children != nullptr)
            XFree (children);

        Window root = None;
        int x = 0, y = 0;
        unsigned int border = 0, depth = 0;

        if (XGetGeometry (display.get(), window, &root, &x, &y, &placement.width, &placement.height, &border, &depth) == 0)
            return std::nullopt;

        return placement;
    }

    bool asksForSquare (int side) const
    {
        XSizeHints hints {};
        long supplied = 0;

        return XGetWMNormalHints (display.get(), window, &hints, &supplied) != 0 && (hints.flags & PMinSize) != 0
               && hints.min_width == side && hints.min_height == side;
    }

    /** GtkSocket-based hosts size an icon by its minimum size, which the framework leaves out of the hints. */
    void requestSquare (int side) const
    {
        XSizeHints hints {};
        hints.flags = PMinSize;
        hints.min_width = side;
        hints.min_height = side;
        XSetWMNormalHints (display.get(), window, &hints);
    }

    /** An embedder reads the info again whenever it is written: one that took the reparenting unmap for a
        withdrawal maps the window now and sizes it from its hints. */
    void askToBeShown() const
    {
        const auto info = XInternAtom (display.get(), "_XEMBED_INFO", False);
        const unsigned long words[] = { xembedVersion, xembedMapped };
        XChangeProperty (display.get(), window, info, info, 32, PropModeReplace,
                         reinterpret_cast<const unsigned char*> (words), 2);
    }
};

DockedTrayIcon::DockedTrayIcon (void* nativeWindow, std::function<void()> onDocked)
{
    if (nativeWindow == nullptr)
        return;

    if (auto* opened = XOpenDisplay (nullptr))
        connection = std::make_unique<Connection> (opened, static_cast<Window> (reinterpret_cast<std::uintptr_t> (nativeWindow)),
                                                    std::move (onDocked));
}

bool DockedTrayIcon::isAwaitingAHost() const
{
    return connection != nullptr && ! connection->isDocked() && connection->hasAHost();
}

DockedTrayIcon::~DockedTrayIcon() = default;
} // namespace tessary::platform
