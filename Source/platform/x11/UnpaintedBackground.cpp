#include "platform/x11/UnpaintedBackground.h"

#include <algorithm>

namespace tessary::platform
{
namespace
{
/** Whether clearing the pixel (`x`, `y`) of `window` paints a background over what was drawn there. Two marks
    of different colours are drawn and cleared in turn: a background of the first one's colour would hide it. */
bool paintsABackground (Display* display, Window window, GC context, const XVisualInfo& visual, int x, int y)
{
    const unsigned long colours = visual.red_mask | visual.green_mask | visual.blue_mask;

    for (const unsigned long mark : { 0UL, colours })
    {
        XSetForeground (display, context, mark);
        XFillRectangle (display, window, context, x, y, 1, 1);
        XClearArea (display, window, x, y, 1, 1, False);
        auto* image = XGetImage (display, window, x, y, 1, 1, AllPlanes, ZPixmap);

        // Gone from the screen meanwhile: its parent's background is kept, as where one is painted.
        if (image == nullptr)
            return true;

        const auto seen = XGetPixel (image, 0, 0) & colours;
        XDestroyImage (image);

        if (seen != mark)
            return true;
    }

    return false;
}
} // namespace

void keepShownBackgroundWhereNoneIsPainted (Display* display, Window window, const XVisualInfo& visual, int width,
                                            int height, int x, int y)
{
    // A copy no larger than the screen: the rest of a larger window is never seen.
    const auto* screen = ScreenOfDisplay (display, visual.screen);
    const auto copyWidth = unsigned (std::max (1, std::min (width, WidthOfScreen (screen))));
    const auto copyHeight = unsigned (std::max (1, std::min (height, HeightOfScreen (screen))));

    XGCValues values {};
    values.graphics_exposures = False;
    values.foreground = 0;
    auto* context = XCreateGC (display, window, GCGraphicsExposures | GCForeground, &values);

    // Taken before the test below marks a pixel; parts of the window off the screen stay black.
    const auto shown = XCreatePixmap (display, window, copyWidth, copyHeight, unsigned (visual.depth));
    XFillRectangle (display, shown, context, 0, 0, copyWidth, copyHeight);
    XCopyArea (display, window, shown, context, 0, 0, copyWidth, copyHeight, 0, 0);

    if (! paintsABackground (display, window, context, visual, x, y))
        XSetWindowBackgroundPixmap (display, window, shown);

    XFreePixmap (display, shown);
    XFreeGC (display, context);
}
} // namespace tessary::platform
