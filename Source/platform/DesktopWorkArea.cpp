#include "platform/DesktopWorkArea.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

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

/** The 32-bit CARDINAL values of the root window's property `name`; none when it is not set as such. */
std::vector<long> readRootCardinals (Display* display, const char* name)
{
    const auto atom = XInternAtom (display, name, True);
    if (atom == None)
        return {};

    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // Xlib hands 32-bit values over as longs. A work area per desktop; a few hundred desktops are plenty.
    const auto status = XGetWindowProperty (display, DefaultRootWindow (display), atom, 0, 4 * 256, False,
                                            XA_CARDINAL, &type, &format, &count, &remaining, &data);
    const std::unique_ptr<unsigned char, int (*) (void*)> owned (data, XFree);

    if (status != Success || type != XA_CARDINAL || format != 32 || data == nullptr)
        return {};

    const auto* values = reinterpret_cast<const long*> (data);
    return { values, values + count };
}
} // namespace

std::optional<DesktopRectangle> getDesktopWorkArea()
{
    // A connection of its own, made for the call: the framework's is not for other code to use, and the
    // window is placed seldom.
    const std::unique_ptr<Display, DisplayCloser> display (XOpenDisplay (nullptr));
    if (display == nullptr)
        return std::nullopt;

    const auto areas = readRootCardinals (display.get(), "_NET_WORKAREA");
    const auto current = readRootCardinals (display.get(), "_NET_CURRENT_DESKTOP");
    const auto desktop = current.size() == 1 && current[0] >= 0 ? (std::size_t) current[0] : 0;

    if (areas.size() < 4 * (desktop + 1))
        return std::nullopt;

    const DesktopRectangle area { (int) areas[4 * desktop], (int) areas[4 * desktop + 1],
                                  (int) areas[4 * desktop + 2], (int) areas[4 * desktop + 3] };
    if (area.width <= 0 || area.height <= 0)
        return std::nullopt;

    return area;
}
} // namespace tessary::platform
