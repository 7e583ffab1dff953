#pragma once

#include "platform/system/IconPicture.h"
#include "platform/x11/NotificationAreaIcon.h"
#include "platform/x11/TrayIconPainter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <string>

namespace tessary::platform
{
/** The window of a notification-area icon for one tray host (an XEmbed client): made with the visual that the
    host asks for, never mapped by itself (the host maps it once it has embedded it) and never a window
    manager's, drawing the picture at whatever size the host gives it and turning the pointer's events on it into
    the icon's callbacks.

    Where the visual has an alpha channel the host blends the picture over its background itself; where it
    has none, the window takes its parent's background and the server blends the picture over that.

    Events are taken as they come (handle) and acted on once those that have arrived are all taken (update):
    a burst of resizes and exposures is followed by one drawing at the last size.

    Used on the message thread by NotificationAreaIcon, on that one's connection. */
class TrayIconWindow
{
public:
    /** Makes the window, unmapped, at the root of `display`'s default screen. */
    TrayIconWindow (Display* display, const XVisualInfo& visual, const IconPicture& picture, const std::string& name);

    /** Destroys the window unless the server has destroyed it already. */
    ~TrayIconWindow();

    TrayIconWindow (const TrayIconWindow&) = delete;
    TrayIconWindow& operator= (const TrayIconWindow&) = delete;

    Window getId() const noexcept { return window; }

    /** Takes an event of this window; what the user did goes to `callbacks`, as the last thing done. Of what has
        become of the window (moved, resized, shown, hidden, put elsewhere, destroyed) it believes only the server. */
    void handle (const XEvent& event, const NotificationAreaIcon::Callbacks& callbacks);

    /** Acts on the events taken since the last call: asks for the size it was given, draws where needed. */
    void update();

    /** Whether the host that embedded the window has let it go: destroyed it, or put it back at the root. */
    bool isLost() const noexcept { return destroyed || (wasEmbedded && ! isDocked()); }

private:
    Display* const display;
    const XVisualInfo visual;
    const Window root;
    Colormap colormap = None;
    Window window = None;
    std::unique_ptr<TrayIconPainter> painter;
    Window parent = None;
    int width = 0;
    int height = 0;
    int askedSide = 0;
    int pressedButton = 0;
    bool destroyed = false;
    bool wasEmbedded = false;

    // What the events taken since the last update ask for.
    bool geometryChanged = false;
    bool needsDrawing = false;

    // Where the background is the parent's: whether the window has learnt, at its first drawing in a host, if
    // the host paints one at all; and a pixel of it that the server last exposed, which is on the screen.
    bool takesParentBackground = false;
    bool backgroundLearnt = false;
    bool exposed = false;
    int exposedX = 0;
    int exposedY = 0;

    bool hasAlpha() const noexcept;
    bool isDocked() const noexcept;
    void describeToHosts (const std::string& name) const;
    void askForSquareOf (int side);
    void reportPointer (const XEvent& event, const NotificationAreaIcon::Callbacks& callbacks);
    void followGeometry (const XConfigureEvent& event);
    void followParent (const XReparentEvent& event);
    void takeExposure (const XExposeEvent& event);
};
} // namespace tessary::platform
