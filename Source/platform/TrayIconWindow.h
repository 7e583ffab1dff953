#pragma once

#include "platform/IconPicture.h"
#include "platform/NotificationAreaIcon.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tessary::platform
{
/** The window of a notification-area icon for one tray host (an XEmbed client): made with the visual that the
    host asks for, never mapped by itself (the host maps it once it has embedded it), drawing the picture at
    whatever size the host gives it and turning the pointer's events on it into the icon's callbacks.

    Where the visual has an alpha channel the host blends the picture over its background itself; where it
    has none, the window takes its parent's background and the picture is blended over what that shows.

    Used on the message thread by NotificationAreaIcon, on that one's connection. */
class TrayIconWindow
{
public:
    /** Makes the window, unmapped, at the root of `display`'s default screen. */
    TrayIconWindow (Display* display, const XVisualInfo& visual, const IconPicture& picture, const std::string& name);

    /** Destroys the window unless the server has destroyed it already (with the host that held it). */
    ~TrayIconWindow();

    TrayIconWindow (const TrayIconWindow&) = delete;
    TrayIconWindow& operator= (const TrayIconWindow&) = delete;

    Window getId() const noexcept { return window; }

    /** Takes an event of this window; what the user did goes to `callbacks`, as the last thing done. */
    void handle (const XEvent& event, const NotificationAreaIcon::Callbacks& callbacks);

private:
    Display* const display;
    const XVisualInfo visual;
    const IconPicture& picture;
    Colormap colormap = None;
    Window window = None;
    GC context = nullptr;
    Window parent = None;
    int width = 0;
    int height = 0;
    int askedSide = 0;
    int pressedButton = 0;
    bool destroyed = false;

    // Where the visual has no alpha: the background seen under the window, and what was drawn last, by which
    // a background of None (one the server never repaints) is told apart.
    bool backgroundMayHaveChanged = true;
    std::vector<std::uint32_t> background;
    std::vector<std::uint32_t> drawn;

    bool hasAlpha() const noexcept;
    bool isDocked() const noexcept;
    void describeToHosts (const std::string& name) const;
    void askForSquareOf (int side);
    void reportPointer (const XEvent& event, const NotificationAreaIcon::Callbacks& callbacks);
    void followGeometry (const XConfigureEvent& event);
    void paint();
    std::vector<std::uint32_t> readBackground();
    std::vector<std::uint32_t> readShown() const;
    void put (const std::vector<std::uint32_t>& argb) const;
};
} // namespace tessary::platform
