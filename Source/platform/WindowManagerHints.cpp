#include "platform/WindowManagerHints.h"

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace tessary::platform
{
namespace
{
// X gives windows 16-bit sizes: a frame wider than that is no frame.
constexpr long largestFrameSide = 0x7fff;

::Window windowOf (void* handle)
{
    return static_cast<::Window> (reinterpret_cast<std::uintptr_t> (handle));
}

/** The framework's connection, held for requests that need no answer; none without a display. Requests only, and
    no flush: Xlib reads whatever events have come when it flushes or asks, and events read off the connection
    outside the framework's event loop wait there unseen until more come. The framework sends the requests with
    its own next ones. */
class FrameworkDisplay
{
public:
    ::Display* get() const { return display; }

private:
    juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Display* const display = juce::XWindowSystem::getInstance()->getDisplay();
};

/** The atoms the calls use. Atoms are the display's, whichever connection made them: made over the object's own,
    they cost the framework's connection no question. */
struct WindowAtoms
{
    explicit WindowAtoms (::Display* display)
        : name (XInternAtom (display, "_NET_WM_NAME", False)),
          utf8 (XInternAtom (display, "UTF8_STRING", False)),
          type (XInternAtom (display, "_NET_WM_WINDOW_TYPE", False)),
          normalType (XInternAtom (display, "_NET_WM_WINDOW_TYPE_NORMAL", False)),
          frameExtents (XInternAtom (display, "_NET_FRAME_EXTENTS", False))
    {
    }

    const Atom name, utf8, type, normalType, frameExtents;
};
} // namespace

struct WindowManagerHints::Connection
{
    explicit Connection (::Display* opened) : display (opened, XCloseDisplay), atoms (opened) {}

    const std::unique_ptr<::Display, int (*) (::Display*)> display;
    const WindowAtoms atoms;
};

WindowManagerHints::WindowManagerHints()
{
    if (auto* opened = XOpenDisplay (nullptr))
        connection = std::make_unique<Connection> (opened);
}

WindowManagerHints::~WindowManagerHints() = default;

void WindowManagerHints::describeAsNormalWindow (void* window, const std::string& utf8Name) const
{
    const FrameworkDisplay display;
    if (connection == nullptr || display.get() == nullptr)
        return;

    const auto target = windowOf (window);
    XChangeProperty (display.get(), target, connection->atoms.name, connection->atoms.utf8, 8, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (utf8Name.data()), (int) utf8Name.size());
    XChangeProperty (display.get(), target, connection->atoms.type, XA_ATOM, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&connection->atoms.normalType), 1);
}

void WindowManagerHints::setFixedSize (void* window, int x, int y, int width, int height) const
{
    const FrameworkDisplay display;
    if (connection == nullptr || display.get() == nullptr)
        return;

    XSizeHints hints {};
    hints.flags = USPosition | USSize | PMinSize | PMaxSize;
    hints.x = x;
    hints.y = y;
    hints.width = hints.min_width = hints.max_width = width;
    hints.height = hints.min_height = hints.max_height = height;
    XSetWMNormalHints (display.get(), windowOf (window), &hints);
}

void WindowManagerHints::askForThePlaceAgain (void* window, int x, int y) const
{
    const FrameworkDisplay display;
    if (connection == nullptr || display.get() == nullptr)
        return;

    XMoveWindow (display.get(), windowOf (window), x, y);
}

std::optional<FrameExtents> WindowManagerHints::getFrameExtents (void* window) const
{
    if (connection == nullptr)
        return std::nullopt;

    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const auto status = XGetWindowProperty (connection->display.get(), windowOf (window), connection->atoms.frameExtents, 0, 4,
                                            False, XA_CARDINAL, &type, &format, &count, &remaining, &data);
    const std::unique_ptr<unsigned char, int (*) (void*)> owned (data, XFree);

    if (status != Success || type != XA_CARDINAL || format != 32 || count != 4 || remaining != 0 || data == nullptr)
        return std::nullopt;

    // Xlib hands 32-bit values over as longs, in the order left, right, top, bottom.
    const auto* values = reinterpret_cast<const long*> (data);
    for (unsigned long i = 0; i < count; ++i)
        if (values[i] < 0 || values[i] > largestFrameSide)
            return std::nullopt;

    return FrameExtents { (int) values[0], (int) values[1], (int) values[2], (int) values[3] };
}

std::optional<ScreenPoint> WindowManagerHints::getPlaceOnTheScreen (void* window) const
{
    XWindowAttributes attributes {};
    ScreenPoint place;
    ::Window child = None;

    if (connection == nullptr || XGetWindowAttributes (connection->display.get(), windowOf (window), &attributes) == 0
        || attributes.map_state != IsViewable
        || XTranslateCoordinates (connection->display.get(), windowOf (window), attributes.root, 0, 0, &place.x, &place.y, &child) == 0)
        return std::nullopt;

    return place;
}

std::optional<ScreenPoint> WindowManagerHints::getPointerOnTheScreen() const
{
    if (connection == nullptr)
        return std::nullopt;

    ScreenPoint pointer, inWindow;
    ::Window root = None, child = None;
    unsigned int buttons = 0;

    if (XQueryPointer (connection->display.get(), DefaultRootWindow (connection->display.get()), &root, &child, &pointer.x, &pointer.y,
                       &inWindow.x, &inWindow.y, &buttons) == 0)
        return std::nullopt;

    return pointer;
}
} // namespace tessary::platform
