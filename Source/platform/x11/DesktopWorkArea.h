#pragma once

#include <optional>

namespace tessary::platform
{
/** A rectangle of the desktop in physical pixels of the root window. */
struct DesktopRectangle
{
    int x = 0, y = 0, width = 0, height = 0;
};

/** The work area of the current desktop: the screen less the room that panels and docks reserve along its edges.
    As the window manager publishes it (_NET_WORKAREA); where it publishes none, as window managers reckon it
    from the room that each shown panel reserves for itself (its strut, on its top-level window: a child of the
    root, or of the frame that a window manager puts it in). Read afresh on every call, so a panel that starts or
    goes after the application counts from then on, over the application's own connection for its questions
    (DisplayQuestions), on which a window that goes during the read makes no X error that the process sees.
    Nothing without an X display, where no panel reserves room and none is published, or when the area is not a
    rectangle. Any thread. */
std::optional<DesktopRectangle> getDesktopWorkArea();
} // namespace tessary::platform
