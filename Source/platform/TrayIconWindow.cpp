#include "platform/TrayIconWindow.h"

#include <X11/Xatom.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <utility>

namespace tessary::platform
{
namespace
{
// The size the window asks for until a host gives it one: a common tray slot.
constexpr int initialSide = 24;

// The _XEMBED_INFO words: the protocol version, and XEMBED_MAPPED, by which the client asks its embedder to
// show it (the client never maps itself).
constexpr long xembedVersion = 0;
constexpr long xembedMapped = 1;

/** One colour channel of a TrueColor visual: where its bits sit in a pixel value. */
struct Channel
{
    unsigned long mask = 0;
    int shift = 0;
    unsigned long maximum = 0;

    explicit Channel (unsigned long channelMask)
        : mask (channelMask), shift (channelMask == 0 ? 0 : std::countr_zero (channelMask)), maximum (channelMask >> shift)
    {
    }

    unsigned long encode (std::uint32_t byte) const { return ((byte * maximum + 127) / 255) << shift; }

    std::uint32_t decode (unsigned long pixel) const
    {
        return maximum == 0 ? 0 : std::uint32_t ((((pixel & mask) >> shift) * 255 + maximum / 2) / maximum);
    }
};

/** Pixel values of a visual to and from ARGB words (premultiplied where the visual has alpha). */
struct PixelFormat
{
    Channel red, green, blue, alpha;

    explicit PixelFormat (const XVisualInfo& visual)
        : red (visual.red_mask), green (visual.green_mask), blue (visual.blue_mask),
          alpha (visual.depth == 32 ? 0xffffffffUL & ~(visual.red_mask | visual.green_mask | visual.blue_mask) : 0)
    {
    }

    unsigned long encode (std::uint32_t argb) const
    {
        return alpha.encode (argb >> 24) | red.encode ((argb >> 16) & 0xffu) | green.encode ((argb >> 8) & 0xffu)
               | blue.encode (argb & 0xffu);
    }

    std::uint32_t decodeOpaque (unsigned long pixel) const
    {
        return 0xff000000u | red.decode (pixel) << 16 | green.decode (pixel) << 8 | blue.decode (pixel);
    }
};

Atom atom (Display* display, const char* name)
{
    return XInternAtom (display, name, False);
}
} // namespace

TrayIconWindow::TrayIconWindow (Display* connection, const XVisualInfo& visualInfo, const IconPicture& iconPicture,
                                const std::string& name)
    : display (connection), visual (visualInfo), picture (iconPicture)
{
    const auto screen = visual.screen;
    const auto root = RootWindow (display, screen);
    const bool isDefaultVisual = visual.visual == DefaultVisual (display, screen);
    colormap = isDefaultVisual ? DefaultColormap (display, screen) : XCreateColormap (display, root, visual.visual, AllocNone);

    XSetWindowAttributes attributes {};
    unsigned long chosen = CWColormap | CWBorderPixel | CWEventMask;
    attributes.colormap = colormap;
    attributes.border_pixel = 0;
    attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask
                            | LeaveWindowMask;

    // A parent-relative background is only allowed at the parent's depth; a host that asks for another depth
    // without alpha gets a black background.
    if (hasAlpha() || visual.depth != DefaultDepth (display, screen))
    {
        attributes.background_pixel = 0;
        chosen |= CWBackPixel;
    }
    else
    {
        attributes.background_pixmap = ParentRelative;
        chosen |= CWBackPixmap;
    }

    window = XCreateWindow (display, root, 0, 0, initialSide, initialSide, 0, visual.depth, InputOutput, visual.visual,
                            chosen, &attributes);
    parent = root;
    width = height = initialSide;
    context = XCreateGC (display, window, 0, nullptr);
    describeToHosts (name);
    askForSquareOf (initialSide);
}

TrayIconWindow::~TrayIconWindow()
{
    XFreeGC (display, context);

    // The host that held the window may have ended just now: its end reparents the window to the root and
    // maps it there (or destroys it with the host's windows), and what is queued says which.
    XSync (display, False);
    XEvent event;
    while (! destroyed && XCheckTypedWindowEvent (display, window, DestroyNotify, &event))
        destroyed = true;

    if (! destroyed)
        XDestroyWindow (display, window);

    if (colormap != DefaultColormap (display, visual.screen))
        XFreeColormap (display, colormap);

    XFlush (display);
}

void TrayIconWindow::handle (const XEvent& event, const NotificationAreaIcon::Callbacks& callbacks)
{
    switch (event.type)
    {
        case Expose:
            if (event.xexpose.count == 0)
                paint();
            break;

        case ConfigureNotify:
            followGeometry (event.xconfigure);
            break;

        case ReparentNotify:
            parent = event.xreparent.parent;
            backgroundMayHaveChanged = true;
            break;

        case MapNotify:
            backgroundMayHaveChanged = true;

            // Shown at the root, the window would be a stray one of its own: a host that ended put it there.
            if (! isDocked())
                XUnmapWindow (display, window);
            break;

        case DestroyNotify:
            destroyed = true;
            break;

        default:
            reportPointer (event, callbacks);
            break;
    }
}

void TrayIconWindow::reportPointer (const XEvent& event, const NotificationAreaIcon::Callbacks& callbacks)
{
    const auto exit = [&]
    {
        if (callbacks.onPointerExit != nullptr)
            callbacks.onPointerExit();
    };

    if (event.type == UnmapNotify)
    {
        pressedButton = 0;
        exit();
    }
    else if (event.type == EnterNotify)
    {
        if (event.xcrossing.mode == NotifyNormal && pressedButton == 0 && callbacks.onPointerEnter != nullptr)
            callbacks.onPointerEnter (event.xcrossing.x_root, event.xcrossing.y_root);
    }
    else if (event.type == LeaveNotify)
    {
        if (event.xcrossing.mode == NotifyNormal)
            exit();
    }
    else if (event.type == ButtonPress)
    {
        if (pressedButton == 0)
            pressedButton = int (event.xbutton.button);
        exit();
    }
    else if (event.type == ButtonRelease)
    {
        // A click is a press and a release of the same button on the icon.
        const auto& release = event.xbutton;
        const bool sameButton = int (release.button) == std::exchange (pressedButton, 0);
        const bool onTheIcon = release.x >= 0 && release.y >= 0 && release.x < width && release.y < height;
        const bool reported = release.button == Button1 || release.button == Button3;

        if (sameButton && onTheIcon && reported && callbacks.onClick != nullptr)
            callbacks.onClick (release.button == Button1 ? NotificationAreaIcon::Button::primary
                                                         : NotificationAreaIcon::Button::secondary,
                               release.x_root, release.y_root);
    }
}

bool TrayIconWindow::hasAlpha() const noexcept
{
    return PixelFormat (visual).alpha.mask != 0;
}

bool TrayIconWindow::isDocked() const noexcept
{
    return parent != RootWindow (display, visual.screen);
}

void TrayIconWindow::describeToHosts (const std::string& name) const
{
    const long info[] = { xembedVersion, xembedMapped };
    const auto xembedInfo = atom (display, "_XEMBED_INFO");
    XChangeProperty (display, window, xembedInfo, xembedInfo, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (info), 2);

    // Some hosts show or sort their icons by name, and tell them apart by process.
    XChangeProperty (display, window, atom (display, "_NET_WM_NAME"), atom (display, "UTF8_STRING"), 8, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (name.data()), int (name.size()));
    XStoreName (display, window, name.c_str());
    const long processId = long (getpid());
    XChangeProperty (display, window, atom (display, "_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&processId), 1);
}

/** Hosts built on GTK's sockets size an icon by its minimum size, and the Xfce panel leaves out an icon that
    asks for none: so the window asks for a square as large as the larger side that it is given. */
void TrayIconWindow::askForSquareOf (int side)
{
    askedSide = side;
    XSizeHints hints {};
    hints.flags = PMinSize;
    hints.min_width = side;
    hints.min_height = side;
    XSetWMNormalHints (display, window, &hints);
}

void TrayIconWindow::followGeometry (const XConfigureEvent& event)
{
    width = event.width;
    height = event.height;
    backgroundMayHaveChanged = true;

    if (isDocked() && std::max (width, height) != askedSide)
        askForSquareOf (std::max (width, height));

    // Redrawn where it is seen, at the new place or size: the server sends the exposures only where the window
    // is on the screen.
    XClearArea (display, window, 0, 0, 0, 0, True);
}

void TrayIconWindow::paint()
{
    if (width <= 0 || height <= 0 || ! isDocked())
        return;

    const int side = std::min (width, height);
    const auto scaled = picture.scaledToSquare (side);

    if (scaled.empty())
        return;

    const bool blendHere = ! hasAlpha();
    auto shown = blendHere ? readBackground() : std::vector<std::uint32_t> (std::size_t (width * height), 0);

    if (shown.empty())
        return;

    const int left = (width - side) / 2;
    const int top = (height - side) / 2;

    for (int y = 0; y < side; ++y)
    {
        for (int x = 0; x < side; ++x)
        {
            const auto pixel = scaled[std::size_t (y * side + x)];
            auto& target = shown[std::size_t ((top + y) * width + left + x)];
            target = blendHere ? IconPicture::compositedOver (pixel, target) : pixel;
        }
    }

    put (shown);

    if (blendHere)
        drawn = std::move (shown);
}

/** The host's background under the window. Read afresh where the host may have changed it (the window was
    shown, moved or resized): the window is cleared to its parent's background and read back. Where that
    leaves what was drawn last, the host's background is None (the server keeps whatever was on the screen),
    and the background read before is kept. */
std::vector<std::uint32_t> TrayIconWindow::readBackground()
{
    const auto size = std::size_t (width * height);

    if (! backgroundMayHaveChanged && background.size() == size)
        return background;

    XClearArea (display, window, 0, 0, 0, 0, False);
    auto seen = readShown();

    if (seen.empty())
        return {};

    backgroundMayHaveChanged = false;

    if (seen != drawn || background.size() != size)
        background = std::move (seen);

    return background;
}

/** What the window shows, as opaque ARGB words; black where the window lies outside the screen, which the
    server cannot read. Empty when none of it is on the screen. */
std::vector<std::uint32_t> TrayIconWindow::readShown() const
{
    // Only a window on the screen can be read: the host may have taken it off since it was exposed.
    XWindowAttributes attributes {};

    if (XGetWindowAttributes (display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return {};

    const auto screen = ScreenOfDisplay (display, visual.screen);
    int rootX = 0, rootY = 0;
    Window child = None;

    if (XTranslateCoordinates (display, window, RootWindowOfScreen (screen), 0, 0, &rootX, &rootY, &child) == 0)
        return {};

    const int left = std::max (0, -rootX);
    const int top = std::max (0, -rootY);
    const int right = std::min (width, WidthOfScreen (screen) - rootX);
    const int bottom = std::min (height, HeightOfScreen (screen) - rootY);

    if (left >= right || top >= bottom)
        return {};

    auto* image = XGetImage (display, window, left, top, unsigned (right - left), unsigned (bottom - top), AllPlanes, ZPixmap);

    if (image == nullptr)
        return {};

    const PixelFormat format (visual);
    std::vector<std::uint32_t> seen (std::size_t (width * height), 0xff000000u);

    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            seen[std::size_t (y * width + x)] = format.decodeOpaque (XGetPixel (image, x - left, y - top));

    XDestroyImage (image);
    return seen;
}

void TrayIconWindow::put (const std::vector<std::uint32_t>& argb) const
{
    auto* image = XCreateImage (display, visual.visual, unsigned (visual.depth), ZPixmap, 0, nullptr, unsigned (width),
                                unsigned (height), 32, 0);

    if (image == nullptr)
        return;

    // XDestroyImage frees the pixels with the C library.
    image->data = static_cast<char*> (std::malloc (std::size_t (image->bytes_per_line) * std::size_t (height)));

    if (image->data != nullptr)
    {
        const PixelFormat format (visual);

        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                XPutPixel (image, x, y, format.encode (argb[std::size_t (y * width + x)]));

        XPutImage (display, window, context, image, 0, 0, 0, 0, unsigned (width), unsigned (height));
    }

    XDestroyImage (image);
    XFlush (display);
}
} // namespace tessary::platform
