#include "platform/x11/WindowManagerHints.h"

#include "platform/x11/DisplayQuestions.h"

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace tessary::platform
{
namespace
{
// X gives windows 16-bit sizes: a frame wider than that is no frame.
constexpr std::uint32_t largestFrameSide = 0x7fff;

// The source indication of a request to the window manager that a pager makes at the user's request (EWMH).
constexpr long sourceIsAPager = 2;

::Window windowOf (void* handle)
{
    return static_cast<::Window> (reinterpret_cast<std::uintptr_t> (handle));
}

xcb_window_t xcbWindowOf (void* handle)
{
    return static_cast<xcb_window_t> (windowOf (handle));
}

/** The framework's connection, held for requests that need no answer; none without a display. Requests only: they
    go out at the connection's next flush, which the event loop makes (DisplayQueueWatch). */
class FrameworkDisplay
{
public:
    ::Display* get() const { return display; }

private:
    juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Display* const display = juce::XWindowSystem::getInstance()->getDisplay();
};

/** The atoms the calls use. Atoms are the display's, whichever connection made them: made over the questions'
    one, they cost the framework's connection no question. */
struct WindowAtoms
{
    explicit WindowAtoms (const DisplayQuestions& display)
        : WindowAtoms (display.getAtoms ({ "_NET_WM_NAME", "UTF8_STRING", "_NET_WM_WINDOW_TYPE",
                                           "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_DIALOG",
                                           "_NET_FRAME_EXTENTS", "_MOTIF_WM_HINTS", "_NET_CURRENT_DESKTOP",
                                           "_NET_WM_DESKTOP", "_NET_ACTIVE_WINDOW" },
                                         false))
    {
    }

    const Atom name, utf8, type, normalType, dialogType, frameExtents, motifHints, currentDesktop, desktop, activeWindow;

private:
    explicit WindowAtoms (const std::vector<xcb_atom_t>& made)
        : name (made[0]), utf8 (made[1]), type (made[2]), normalType (made[3]), dialogType (made[4]),
          frameExtents (made[5]), motifHints (made[6]), currentDesktop (made[7]), desktop (made[8]),
          activeWindow (made[9])
    {
    }
};

/** Sends the window manager the request `type` about `window` with `words`, as EWMH has clients ask: a message
    to the root window, which the window manager takes by redirecting its children's changes. */
void askTheWindowManager (::Display* display, ::Window window, Atom type, std::initializer_list<long> words)
{
    XEvent request {};
    request.xclient.type = ClientMessage;
    request.xclient.window = window;
    request.xclient.message_type = type;
    request.xclient.format = 32;
    std::copy (words.begin(), words.end(), request.xclient.data.l);
    XSendEvent (display, DefaultRootWindow (display), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
}
} // namespace

struct WindowManagerHints::Connection
{
    explicit Connection (std::shared_ptr<const DisplayQuestions> kept) : display (std::move (kept)), atoms (*display) {}

    // The display of the windows asked about: the object keeps asking it, whatever DISPLAY names later.
    const std::shared_ptr<const DisplayQuestions> display;
    const WindowAtoms atoms;
};

WindowManagerHints::WindowManagerHints()
{
    if (auto display = DisplayQuestions::get())
        connection = std::make_unique<Connection> (std::move (display));
}

WindowManagerHints::~WindowManagerHints() = default;

void WindowManagerHints::describeAsNormalWindow (void* window, const std::string& utf8Name) const
{
    if (connection != nullptr)
        describe (window, utf8Name, connection->atoms.normalType);
}

void WindowManagerHints::describeAsDialog (void* window, const std::string& utf8Name) const
{
    if (connection != nullptr)
        describe (window, utf8Name, connection->atoms.dialogType);
}

void WindowManagerHints::describe (void* window, const std::string& utf8Name, unsigned long windowType) const
{
    const FrameworkDisplay display;
    if (display.get() == nullptr)
        return;

    const auto target = windowOf (window);
    XChangeProperty (display.get(), target, connection->atoms.name, connection->atoms.utf8, 8, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (utf8Name.data()), (int) utf8Name.size());
    XChangeProperty (display.get(), target, connection->atoms.type, XA_ATOM, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&windowType), 1);

    // No decorations, as the framework asks only where a window manager has made the atom already: a window shown
    // before any window manager ran would be decorated by one that starts later, and its next native window not.
    // Motif's hints: flags (decorations given), functions, decorations (none), input mode, status.
    const long noDecorations[5] = { 2, 0, 0, 0, 0 };
    XChangeProperty (display.get(), target, connection->atoms.motifHints, connection->atoms.motifHints, 32,
                     PropModeReplace, reinterpret_cast<const unsigned char*> (noDecorations), 5);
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

void WindowManagerHints::askToBeBroughtToTheFront (void* window) const
{
    if (connection == nullptr)
        return;

    // Asked before the framework's connection is held: the answer comes over the questions' own.
    const auto& questions = *connection->display;
    const auto current = questions.cardinalsIn (questions.askForCardinals (questions.getRoot(), connection->atoms.currentDesktop, 1));

    const FrameworkDisplay display;
    if (display.get() == nullptr)
        return;

    // Onto the user's desktop first: a window manager asked to activate a window on another desktop takes the
    // user there instead. None published: a window manager without desktops.
    const auto target = windowOf (window);
    if (current.size() == 1)
        askTheWindowManager (display.get(), target, connection->atoms.desktop, { long (current[0]), sourceIsAPager });

    // No time stamp: the request comes from another process's launch, not from an event of this one.
    askTheWindowManager (display.get(), target, connection->atoms.activeWindow, { sourceIsAPager, CurrentTime, None });
}

std::optional<FrameExtents> WindowManagerHints::getFrameExtents (void* window) const
{
    if (connection == nullptr)
        return std::nullopt;

    // In the order left, right, top, bottom.
    const auto& display = *connection->display;
    const auto sizes = display.cardinalsIn (display.askForCardinals (xcbWindowOf (window), connection->atoms.frameExtents, 4));

    if (sizes.size() != 4 || std::any_of (sizes.begin(), sizes.end(), [] (auto size) { return size > largestFrameSide; }))
        return std::nullopt;

    return FrameExtents { int (sizes[0]), int (sizes[1]), int (sizes[2]), int (sizes[3]) };
}

std::optional<ScreenPoint> WindowManagerHints::getPlaceOnTheScreen (void* window) const
{
    if (connection == nullptr)
        return std::nullopt;

    const auto& display = *connection->display;
    const auto askedState = xcb_get_window_attributes (display.getConnection(), xcbWindowOf (window));
    const auto askedPlace = xcb_translate_coordinates (display.getConnection(), xcbWindowOf (window), display.getRoot(), 0, 0);
    const auto state = display.answerTo (askedState, xcb_get_window_attributes_reply);
    const auto place = display.answerTo (askedPlace, xcb_translate_coordinates_reply);

    if (state == nullptr || state->map_state != XCB_MAP_STATE_VIEWABLE || place == nullptr || place->same_screen == 0)
        return std::nullopt;

    return ScreenPoint { place->dst_x, place->dst_y };
}

std::optional<ScreenPoint> WindowManagerHints::getPointerOnTheScreen() const
{
    if (connection == nullptr)
        return std::nullopt;

    const auto& display = *connection->display;
    const auto pointer = display.answerTo (xcb_query_pointer (display.getConnection(), display.getRoot()), xcb_query_pointer_reply);

    if (pointer == nullptr || pointer->same_screen == 0)
        return std::nullopt;

    return ScreenPoint { pointer->root_x, pointer->root_y };
}
} // namespace tessary::platform
