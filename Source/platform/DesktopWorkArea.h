#pragma once

#include <optional>

namespace tessary::platform
{
/** A rectangle of the desktop in physical pixels of the root window. */
struct DesktopRectangle
{
    int x = 0, y = 0, width = 0, height = 0;
};

/** The work area that the window manager publishes for the current desktop (_NET_WORKAREA): the screen less
    the room that panels and docks reserve along its edges. Read afresh on every call, so a panel that starts
    or goes after the application counts from then on. Nothing without an X display, without a window manager
    that publishes one, or when what it publishes is not a rectangle. Any thread. */
std::optional<DesktopRectangle> getDesktopWorkArea();
} // namespace tessary::platform
