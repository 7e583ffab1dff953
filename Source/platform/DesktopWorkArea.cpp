#include "platform/DesktopWorkArea.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace tessary::platform
{
namespace
{
struct DisplayCloser
{
    void operator() (Display* display) const { XCloseDisplay (display); }
};

/** The 32-bit CARDINAL values of `window`'s property `name`; none when it is not set as such. */
std::vector<long> readCardinals (Display* display, Window window, const char* name)
{
    const auto atom = XInternAtom (display, name, True);
    if (atom == None)
        return {};

    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // Xlib hands 32-bit values over as longs. A work area per desktop; a few hundred desktops are plenty.
    const auto status = XGetWindowProperty (display, window, atom, 0, 4 * 256, False, XA_CARDINAL, &type, &format,
                                            &count, &remaining, &data);
    const std::unique_ptr<unsigned char, int (*) (void*)> owned (data, XFree);

    if (status != Success || type != XA_CARDINAL || format != 32 || data == nullptr)
        return {};

    const auto* values = reinterpret_cast<const long*> (data);
    return { values, values + count };
}

std::optional<DesktopRectangle> publishedWorkArea (Display* display)
{
    const auto root = DefaultRootWindow (display);
    const auto areas = readCardinals (display, root, "_NET_WORKAREA");
    const auto current = readCardinals (display, root, "_NET_CURRENT_DESKTOP");
    const auto desktop = current.size() == 1 && current[0] >= 0 ? (std::size_t) current[0] : 0;

    if (areas.size() < 4 * (desktop + 1))
        return std::nullopt;

    return DesktopRectangle { (int) areas[4 * desktop], (int) areas[4 * desktop + 1], (int) areas[4 * desktop + 2],
                              (int) areas[4 * desktop + 3] };
}

/** The room along each edge of the screen (left, right, top, bottom) that a shown window reserves for itself:
    a panel's strut. Its partial form begins with the same four sizes. */
std::array<long, 4> reservedRoom (Display* display, Window window)
{
    auto strut = readCardinals (display, window, "_NET_WM_STRUT_PARTIAL");
    if (strut.size() < 4)
        strut = readCardinals (display, window, "_NET_WM_STRUT");

    XWindowAttributes attributes {};
    if (strut.size() < 4 || XGetWindowAttributes (display, window, &attributes) == 0
        || attributes.map_state != IsViewable)
        return {};

    return { strut[0], strut[1], strut[2], strut[3] };
}

/** The largest room along each edge that `window` or a window inside it reserves. A window that goes during the
    walk makes an X error, which the process's error handler takes (the framework's, in the application). */
void collectReservedRoom (Display* display, Window window, std::array<long, 4>& room)
{
    const auto reserved = reservedRoom (display, window);
    for (std::size_t edge = 0; edge < room.size(); ++edge)
        room[edge] = std::max (room[edge], reserved[edge]);

    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return;

    const std::unique_ptr<Window, int (*) (void*)> owned (children, XFree);

    for (unsigned int i = 0; i < count; ++i)
        collectReservedRoom (display, children[i], room);
}

/** The screen less the room that its shown panels reserve along its edges, reckoned as window managers reckon
    their work area; none when no panel reserves any. */
std::optional<DesktopRectangle> roomOffThePanels (Display* display)
{
    std::array<long, 4> room {};
    collectReservedRoom (display, DefaultRootWindow (display), room);

    if (room == std::array<long, 4> {})
        return std::nullopt;

    const auto screen = DefaultScreen (display);
    const auto [left, right, top, bottom] = room;
    return DesktopRectangle { (int) left, (int) top, (int) (DisplayWidth (display, screen) - left - right),
                              (int) (DisplayHeight (display, screen) - top - bottom) };
}
} // namespace

std::optional<DesktopRectangle> getDesktopWorkArea()
{
    // A connection of its own, made for the call: the framework's is not for other code to use, and the
    // window is placed seldom.
    const std::unique_ptr<Display, DisplayCloser> display (XOpenDisplay (nullptr));
    if (display == nullptr)
        return std::nullopt;

    // Tiling window managers publish none, and leave the panels' room to the windows they float.
    auto area = publishedWorkArea (display.get());
    if (! area.has_value())
        area = roomOffThePanels (display.get());

    if (! area.has_value() || area->width <= 0 || area->height <= 0)
        return std::nullopt;

    return area;
}
} // namespace tessary::platform
