#include "platform/x11/TrayIconPainter.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <bit>

namespace tessary::platform
{
namespace
{
// The source picture's depth: ARGB, premultiplied, as the Render extension composes.
constexpr int argbDepth = 32;
} // namespace

TrayIconPainter::TrayIconPainter (Display* connection, Window drawnOn, Visual* visual, const IconPicture& iconPicture)
    : display (connection), window (drawnOn), picture (iconPicture)
{
    // Without the extension the server names no format, and nothing is drawn over the background.
    if (const auto* format = XRenderFindVisualFormat (display, visual))
        target = XRenderCreatePicture (display, window, format, 0, nullptr);
}

TrayIconPainter::~TrayIconPainter()
{
    freeSource();

    if (target != None)
        XRenderFreePicture (display, target);
}

void TrayIconPainter::paint (int width, int height)
{
    XClearArea (display, window, 0, 0, 0, 0, False);
    const int side = std::min ({ width, height, largestSide });

    if (target == None || side < 1)
        return;

    if (side != sourceSide)
        makeSource (side);

    if (source != None)
        XRenderComposite (display, PictOpOver, source, None, target, 0, 0, 0, 0, (width - side) / 2, (height - side) / 2,
                          unsigned (side), unsigned (side));
}

void TrayIconPainter::makeSource (int side)
{
    freeSource();
    auto scaled = picture.scaledToSquare (side);
    const auto* format = XRenderFindStandardFormat (display, PictStandardARGB32);

    if (scaled.empty() || format == nullptr)
        return;

    sourceSide = side;
    sourcePixels = XCreatePixmap (display, window, unsigned (side), unsigned (side), argbDepth);
    auto* image = XCreateImage (display, nullptr, argbDepth, ZPixmap, 0, reinterpret_cast<char*> (scaled.data()),
                                unsigned (side), unsigned (side), 32, side * 4);

    if (image != nullptr)
    {
        // The words are in this machine's order; Xlib reorders them for the server where that differs.
        image->byte_order = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
        auto* context = XCreateGC (display, sourcePixels, 0, nullptr);
        XPutImage (display, sourcePixels, context, image, 0, 0, 0, 0, unsigned (side), unsigned (side));
        XFreeGC (display, context);

        // The pixels belong to `scaled`, not to the image.
        image->data = nullptr;
        XDestroyImage (image);
    }

    source = XRenderCreatePicture (display, sourcePixels, format, 0, nullptr);
}

void TrayIconPainter::freeSource()
{
    if (source != None)
        XRenderFreePicture (display, source);

    if (sourcePixels != None)
        XFreePixmap (display, sourcePixels);

    source = None;
    sourcePixels = None;
    sourceSide = 0;
}
} // namespace tessary::platform
