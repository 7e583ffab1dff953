#include "platform/x11/TrayIconWindow.h"

#include "platform/x11/UnpaintedBackground.h"

#include <X11/Xatom.h>

#include <unistd.h>

#include <algorithm>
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

Atom atom (Display* display, const char* name)
{
    return XInternAtom (display, name, False);
}

/** Whether an event of `type` reports what has become of a window: where it is, whether it is shown, whether it
    is there at all. */
bool reportsTheStructure (int type)
{
    return type == ConfigureNotify || type == ReparentNotify || type == MapNotify || type == UnmapNotify
           || type == DestroyNotify || type == GravityNotify || type == CirculateNotify;
}
} // namespace

TrayIconWindow::TrayIconWindow (Display* connection, const XVisualInfo& visualInfo, const IconPicture& picture,
                                const std::string& name)
    : display (connection), visual (visualInfo), root (RootWindow (connection, visualInfo.screen))
{
    const auto screen = visual.screen;
    const bool isDefaultVisual = visual.visual == DefaultVisual (display, screen);
    colormap = isDefaultVisual ? DefaultColormap (display, screen) : XCreateColormap (display, root, visual.visual, AllocNone);

    // Override-redirect: no window manager's. One that starts while the window waits at the root for the host
    // lists it there, and would otherwise take it out of the host into a frame once the host has shown it.
    XSetWindowAttributes attributes {};
    unsigned long chosen = CWColormap | CWBorderPixel | CWEventMask | CWOverrideRedirect;
    attributes.colormap = colormap;
    attributes.border_pixel = 0;
    attributes.override_redirect = True;
    attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask
                            | LeaveWindowMask;

    // A parent-relative background is only allowed at the parent's depth; a host that asks for another depth
    // without alpha gets a black background.
    takesParentBackground = ! hasAlpha() && visual.depth == DefaultDepth (display, screen);

    if (takesParentBackground)
    {
        attributes.background_pixmap = ParentRelative;
        chosen |= CWBackPixmap;
    }
    else
    {
        attributes.background_pixel = 0;
        chosen |= CWBackPixel;
    }

    window = XCreateWindow (display, root, 0, 0, initialSide, initialSide, 0, visual.depth, InputOutput, visual.visual,
                            chosen, &attributes);
    painter = std::make_unique<TrayIconPainter> (display, window, visual.visual, picture);
    parent = root;
    width = height = initialSide;
    describeToHosts (name);
    askForSquareOf (initialSide);
}

TrayIconWindow::~TrayIconWindow()
{
    painter = nullptr;

    if (! destroyed)
        XDestroyWindow (display, window);

    if (colormap != DefaultColormap (display, visual.screen))
        XFreeColormap (display, colormap);

    XFlush (display);
}

void TrayIconWindow::handle (const XEvent& event, const NotificationAreaIcon::Callbacks& callbacks)
{
    // Any client may send an event of any kind: what has become of the window is what the server says.
    if (event.xany.send_event && reportsTheStructure (event.type))
        return;

    switch (event.type)
    {
        case Expose:
            takeExposure (event.xexpose);
            break;

        case ConfigureNotify:
            followGeometry (event.xconfigure);
            break;

        case ReparentNotify:
            followParent (event.xreparent);
            break;

        case MapNotify:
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

void TrayIconWindow::update()
{
    if (destroyed || ! isDocked())
        return;

    if (std::exchange (geometryChanged, false))
    {
        if (std::max (width, height) != askedSide)
            askForSquareOf (std::max (width, height));

        // A move shifts the parent's background under the window, which the server does not expose.
        needsDrawing = needsDrawing || exposed;
    }

    if (! std::exchange (needsDrawing, false))
        return;

    if (takesParentBackground && ! std::exchange (backgroundLearnt, true))
        keepShownBackgroundWhereNoneIsPainted (display, window, visual, width, height, exposedX, exposedY);

    painter->paint (width, height);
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
    const unsigned long colours = visual.red_mask | visual.green_mask | visual.blue_mask;
    return visual.depth == 32 && (~colours & 0xffffffffUL) != 0;
}

bool TrayIconWindow::isDocked() const noexcept
{
    return parent != root;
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
    geometryChanged = true;
}

void TrayIconWindow::followParent (const XReparentEvent& event)
{
    parent = event.parent;
    geometryChanged = true;

    if (! isDocked())
        return;

    wasEmbedded = true;

    // A new host, or a new place in the host: what its background is there is learnt anew.
    if (takesParentBackground && std::exchange (backgroundLearnt, false))
        XSetWindowBackgroundPixmap (display, window, ParentRelative);

    exposed = false;
}

void TrayIconWindow::takeExposure (const XExposeEvent& event)
{
    exposed = true;
    needsDrawing = true;
    exposedX = event.x;
    exposedY = event.y;
}
} // namespace tessary::platform
