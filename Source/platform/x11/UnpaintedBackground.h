#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tessary::platform
{
/** Where a window whose background is its parent's sits in a parent that has no background at all (None: the
    server never paints it, and the window shows whatever the screen showed there when it was mapped), gives
    the window a copy of what it shows now as a background of its own. Clearing the window then brings that
    back, instead of leaving the last drawing there, over which a picture would be blended once more.
    Elsewhere the window keeps its parent's background, which follows whatever the host paints.

    To be called once the window is shown and before anything is drawn on it; (`x`, `y`) is a pixel of the
    window that is on the screen (one just exposed). Asks the server twice at most. */
void keepShownBackgroundWhereNoneIsPainted (Display* display, Window window, const XVisualInfo& visual, int width,
                                            int height, int x, int y);
} // namespace tessary::platform
