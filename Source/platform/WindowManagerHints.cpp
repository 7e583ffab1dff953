#include "platform/WindowManagerHints.h"

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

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

/** The framework's connection, held for the caller's requests; none without a display. */
class FrameworkDisplay
{
public:
    ::Display* get() const { return display; }

    Atom atom (const char* name) const { return XInternAtom (display, name, False); }

private:
    juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Display* const display = juce::XWindowSystem::getInstance()->getDisplay();
};
} // namespace

void describeAsNormalWindow (void* window, const std::string& utf8Name)
{
    const FrameworkDisplay display;
    if (display.get() == nullptr)
        return;

    const auto target = windowOf (window);
    XChangeProperty (display.get(), target, display.atom ("_NET_WM_NAME"), display.atom ("UTF8_STRING"), 8,
                     PropModeReplace, reinterpret_cast<const unsigned char*> (utf8Name.data()), (int) utf8Name.size());

    const Atom normal = display.atom ("_NET_WM_WINDOW_TYPE_NORMAL");
    XChangeProperty (display.get(), target, display.atom ("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&normal), 1);
    XFlush (display.get());
}

void setFixedSize (void* window, int width, int height)
{
    const FrameworkDisplay display;
    const std::unique_ptr<XSizeHints, int (*) (void*)> hints (XAllocSizeHints(), XFree);
    if (display.get() == nullptr || hints == nullptr)
        return;

    const auto target = windowOf (window);
    long supplied = 0;

    if (XGetWMNormalHints (display.get(), target, hints.get(), &supplied) == 0)
        hints->flags = 0;

    hints->flags |= PMinSize | PMaxSize;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    XSetWMNormalHints (display.get(), target, hints.get());
    XFlush (display.get());
}

std::optional<FrameExtents> getFrameExtents (void* window)
{
    const FrameworkDisplay display;
    if (display.get() == nullptr)
        return std::nullopt;

    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const auto status = XGetWindowProperty (display.get(), windowOf (window), display.atom ("_NET_FRAME_EXTENTS"), 0,
                                            4, False, XA_CARDINAL, &type, &format, &count, &remaining, &data);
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

std::optional<ScreenPoint> getPlaceOnTheScreen (void* window)
{
    const FrameworkDisplay display;
    XWindowAttributes attributes {};
    ScreenPoint place;
    ::Window child = None;

    if (display.get() == nullptr || XGetWindowAttributes (display.get(), windowOf (window), &attributes) == 0
        || attributes.map_state != IsViewable
        || XTranslateCoordinates (display.get(), windowOf (window), attributes.root, 0, 0, &place.x, &place.y, &child) == 0)
        return std::nullopt;

    return place;
}

void askForThePlaceAgain (void* window, int x, int y)
{
    const FrameworkDisplay display;
    if (display.get() == nullptr)
        return;

    XMoveWindow (display.get(), windowOf (window), x, y);
    XFlush (display.get());
}
} // namespace tessary::platform
