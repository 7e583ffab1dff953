#pragma once

#include "platform/system/IconPicture.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrender.h>

namespace tessary::platform
{
/** Draws the icon picture on a window through the X server's Render extension: the window is cleared to its
    background and the server composes the picture over what that shows, so the picture lies on the host's
    background as it is at this drawing, whatever the host painted since the last one.

    The picture is scaled here once per size and kept in the server; a drawing sends no pixels. It is never
    drawn larger than largestSide, however large the window: a larger window shows it centred on its
    background, so a drawing costs the same small, bounded work at every window size.

    Used on the message thread by TrayIconWindow, on that one's connection. */
class TrayIconPainter
{
public:
    /** The largest side, in pixels, at which the picture is drawn: more than any tray gives its icons. */
    static constexpr int largestSide = 256;

    /** Draws on `window`, of `visual`; `picture` must outlive the painter. */
    TrayIconPainter (Display* display, Window window, Visual* visual, const IconPicture& picture);
    ~TrayIconPainter();

    TrayIconPainter (const TrayIconPainter&) = delete;
    TrayIconPainter& operator= (const TrayIconPainter&) = delete;

    /** Clears the window, of `width` x `height` pixels, to its background and draws the picture over it as a
        square of the smaller side (at most largestSide), centred. */
    void paint (int width, int height);

private:
    Display* const display;
    const Window window;
    const IconPicture& picture;
    Picture target = None;
    int sourceSide = 0;
    Pixmap sourcePixels = None;
    Picture source = None;

    void makeSource (int side);
    void freeSource();
};
} // namespace tessary::platform
