/*
 * Looks at the windows of an X display through a connection of its own: walks the tree, reads
 * properties and pixels, probes for a window manager and counts tray announcements. The Connection
 * also puts in an Xlib error handler for the whole process, so a failed request lands in a shared
 * list, which takeErrors empties, instead of ending the test. windowsWith filters the tree through
 * wordsOf, and viewableWindowsWith filters that result through stateOf.
 */
#include "WindowObserver.h"

#include "DisplayConnection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>

namespace tessary::test
{
namespace
{
// Global because Xlib calls its handler without any pointer to an observer; all observers in the
// process share the list. The lock covers handlers called from different threads.
std::mutex errorsLock;
std::vector<std::string> errors;

// Returning lets the program go on, where Xlib's default handler would exit. An entry reads like
// "BadWindow (invalid Window parameter) (request 3.0, resource 0x2a)", with the major and minor
// request codes.
int recordError (Display* display, XErrorEvent* event)
{
    char text[256] = {};
    XGetErrorText (display, event->error_code, text, sizeof (text));
    const std::lock_guard lock (errorsLock);
    errors.push_back (std::string (text) + " (request " + std::to_string (event->request_code) + "." + std::to_string (event->minor_code)
                      + ", resource 0x" + [&] { char hex[32]; std::snprintf (hex, sizeof (hex), "%lx", event->resourceid); return std::string (hex); }() + ")");
    return 0;
}
} // namespace

class WindowObserver::Connection
{
public:
    explicit Connection (const std::string& name)
        : display (DisplayConnection::open (name)), previousHandler (XSetErrorHandler (recordError))
    {
        // A tray host announces itself to every client that watches the root window's structure.
        XSelectInput (display, DefaultRootWindow (display.get()), StructureNotifyMask);
    }

    // Puts back the handler that was found, so observers whose lives overlap must end in reverse
    // order of their making.
    ~Connection() { XSetErrorHandler (previousHandler); }

    Connection (const Connection&) = delete;
    Connection& operator= (const Connection&) = delete;

    const DisplayConnection display;

    /** Every window below `window`, depth first. */
    void collect (Window window, std::vector<Window>& found) const
    {
        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;

        // A window that cannot be queried adds nothing below it; the walk goes on with its
        // siblings.
        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return;

        for (unsigned int i = 0; i < count; ++i)
        {
            found.push_back (children[i]);
            collect (children[i], found);
        }

        if (children != nullptr)
            XFree (children);
    }

private:
    const XErrorHandler previousHandler;
};

WindowObserver::WindowObserver (const std::string& display) : connection (std::make_unique<Connection> (display))
{
}

WindowObserver::~WindowObserver() = default;

unsigned long WindowObserver::getRoot() const
{
    return DefaultRootWindow (connection->display.get());
}

// Shows a small window and watches whether its parent stops being the root, which is what a window
// manager's framing does. A limit of zero makes no try and gives false.
bool WindowObserver::aWindowManagerTakesWindows (const std::chrono::milliseconds limit) const
{
    using namespace std::chrono_literals;
    auto* display = connection->display.get();
    const auto root = DefaultRootWindow (display);
    const auto deadline = std::chrono::steady_clock::now() + limit;

    const auto isFramed = [&] (Window window)
    {
        Window windowRoot = None, parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        const bool known = XQueryTree (display, window, &windowRoot, &parent, &children, &count) != 0;

        if (children != nullptr)
            XFree (children);

        // A failed query counts as not framed, since the parent is then unknown.
        return known && parent != root;
    };

    // A window shown while the window manager starts can be lost to it for good, left at the root unframed: each
    // try shows a new window.
    while (std::chrono::steady_clock::now() < deadline)
    {
        const auto probe = XCreateSimpleWindow (display, root, 0, 0, 16, 16, 0, 0, 0);
        XMapWindow (display, probe);
        XFlush (display);

        // A try lasts two seconds at most and never goes past the deadline: a limit of 5 s allows
        // tries of about 2, 2 and 1 s.
        const auto tryEnds = std::min (deadline, std::chrono::steady_clock::now() + 2s);
        bool taken = false;

        while (! (taken = isFramed (probe)) && std::chrono::steady_clock::now() < tryEnds)
            std::this_thread::sleep_for (20ms);

        // Done on success as well, so no probe outlives its try.
        XDestroyWindow (display, probe);
        XFlush (display);

        if (taken)
            return true;
    }

    return false;
}

// Window 0 is answered without a request and so records no error. The fields are filled only after
// both queries have succeeded; otherwise the caller gets a default State.
WindowObserver::State WindowObserver::stateOf (unsigned long window) const
{
    auto* display = connection->display.get();
    State state;
    XWindowAttributes attributes {};

    if (window == 0 || XGetWindowAttributes (display, window, &attributes) == 0)
        return state;

    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return state;

    if (children != nullptr)
        XFree (children);

    state.exists = true;
    // Viewable means that the window and all its ancestors are mapped; a mapped window in an
    // unmapped frame is not.
    state.viewable = attributes.map_state == IsViewable;
    // Relative to the parent, so for a framed window this is the place inside its frame;
    // screenPositionOf gives the place on the screen.
    state.x = attributes.x;
    state.y = attributes.y;
    state.width = attributes.width;
    state.height = attributes.height;
    state.depth = attributes.depth;
    state.visual = XVisualIDFromVisual (attributes.visual);
    state.parent = parent;
    state.parentIsRoot = parent == root;
    state.overrideRedirect = attributes.override_redirect != 0;
    return state;
}

// Gives the pixels row by row from the top left: (x, y) is at index y * width + x. Empty when the
// window is not viewable, as the server refuses to read such a window, or when the read fails.
std::vector<std::uint32_t> WindowObserver::pixelsOf (unsigned long window) const
{
    auto* display = connection->display.get();
    const auto state = stateOf (window);

    if (! state.viewable)
        return {};

    auto* image = XGetImage (display, window, 0, 0, unsigned (state.width), unsigned (state.height), AllPlanes, ZPixmap);

    if (image == nullptr)
        return {};

    std::vector<std::uint32_t> pixels;

    for (int y = 0; y < state.height; ++y)
    {
        for (int x = 0; x < state.width; ++x)
        {
            const auto pixel = std::uint32_t (XGetPixel (image, x, y));
            // Only depth 32 carries alpha of its own. Others are made opaque, so 0x00336699
            // becomes 0xff336699 and compares equal to an opaque ARGB colour.
            pixels.push_back (state.depth == 32 ? pixel : (pixel | 0xff000000u));
        }
    }

    XDestroyImage (image);
    return pixels;
}

// Reads from the root window, so the pixels are those of whatever windows show there. The area
// returned is the part asked for that lies on the screen, and its place and size may differ from
// the arguments.
WindowObserver::ScreenArea WindowObserver::screenArea (int x, int y, int width, int height) const
{
    auto* display = connection->display.get();
    const auto screen = DefaultScreen (display);
    ScreenArea area;
    area.x = std::max (0, x);
    area.y = std::max (0, y);
    // The right edge is clipped first, then the clipped left edge is taken off. On a screen 1280
    // wide, x = -10 with width 50 gives 0 and 40; x = 1270 gives 1270 and 10; x = 1300 gives -20,
    // raised to 0.
    area.width = std::max (0, std::min (x + width, DisplayWidth (display, screen)) - area.x);
    area.height = std::max (0, std::min (y + height, DisplayHeight (display, screen)) - area.y);

    if (area.width == 0 || area.height == 0)
        return area;

    auto* image = XGetImage (display, DefaultRootWindow (display), area.x, area.y, unsigned (area.width),
                             unsigned (area.height), AllPlanes, ZPixmap);

    if (image == nullptr)
        return {};

    for (int row = 0; row < area.height; ++row)
        for (int column = 0; column < area.width; ++column)
            area.pixels.push_back (std::uint32_t (XGetPixel (image, column, row)) | 0xff000000u);

    XDestroyImage (image);
    return area;
}

unsigned long WindowObserver::visualOfDepth (int depth) const
{
    XVisualInfo wanted {};
    wanted.screen = DefaultScreen (connection->display.get());
    wanted.depth = depth;
    wanted.c_class = TrueColor;
    int found = 0;
    auto* visuals = XGetVisualInfo (connection->display, VisualScreenMask | VisualDepthMask | VisualClassMask, &wanted, &found);

    if (visuals == nullptr)
        return 0;

    // The first match is taken when several visuals fit.
    const auto id = visuals[0].visualid;
    XFree (visuals);
    return id;
}

std::string WindowObserver::nameOf (unsigned long window) const
{
    // The framework writes the name as UTF8_STRING, which XFetchName, taking only STRING, leaves out.
    XTextProperty name {};

    if (XGetWMName (connection->display, window, &name) == 0 || name.value == nullptr)
        return {};

    // Copied by length and without conversion: the bytes stay in the encoding the property has.
    std::string copy (reinterpret_cast<const char*> (name.value), name.nitems);
    XFree (name.value);
    return copy;
}

// Gives the property's 32-bit items. Empty when the window lacks the property, when its items are
// 8 or 16 bits wide, or when the request fails.
std::vector<long> WindowObserver::wordsOf (unsigned long window, const char* property) const
{
    auto* display = connection->display.get();
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<long> words;

    // The length limit counts 32-bit units, so 1 << 20 allows 4 MiB.
    if (XGetWindowProperty (display, window, XInternAtom (display, property, False), 0, 1 << 20, False, AnyPropertyType,
                            &type, &format, &count, &remaining, &data) == Success
        && format == 32)
    {
        // Xlib hands 32-bit words over as longs.
        const auto* longs = reinterpret_cast<const long*> (data);
        words.assign (longs, longs + count);
    }

    if (data != nullptr)
        XFree (data);

    return words;
}

std::optional<std::pair<int, int>> WindowObserver::minimumSizeOf (unsigned long window) const
{
    XSizeHints hints {};
    long supplied = 0;

    // The hints may be there without a minimum size; the flag tells whether those two fields mean
    // anything.
    if (XGetWMNormalHints (connection->display, window, &hints, &supplied) == 0 || (hints.flags & PMinSize) == 0)
        return std::nullopt;

    return std::pair { hints.min_width, hints.min_height };
}

std::optional<std::pair<int, int>> WindowObserver::askedPlaceOf (unsigned long window) const
{
    XSizeHints hints {};
    long supplied = 0;

    // Either flag will do: a position the user chose or one the program chose.
    if (XGetWMNormalHints (connection->display, window, &hints, &supplied) == 0
        || (hints.flags & (USPosition | PPosition)) == 0)
        return std::nullopt;

    return std::pair { hints.x, hints.y };
}

std::vector<unsigned long> WindowObserver::viewableWindowsWith (const char* property) const
{
    std::vector<unsigned long> found;

    for (const auto window : windowsWith (property))
        if (stateOf (window).viewable)
            found.push_back (window);

    return found;
}

// Without firstWord, any window with at least one 32-bit item in the property matches; with it,
// the first item must be equal too.
std::vector<unsigned long> WindowObserver::windowsWith (const char* property, std::optional<long> firstWord) const
{
    // Held still while the tree is walked: a window that another client destroys between the listing and the
    // question about it would draw an error that nobody made.
    XGrabServer (connection->display);
    std::vector<Window> all;
    connection->collect (DefaultRootWindow (connection->display.get()), all);
    std::vector<unsigned long> found;

    for (const auto window : all)
    {
        const auto words = wordsOf (window, property);

        if (! words.empty() && (! firstWord.has_value() || words.front() == *firstWord))
            found.push_back (window);
    }

    XUngrabServer (connection->display);
    // The ungrab waits in Xlib's output buffer until it is sent; without the flush the other
    // clients could stay held after the return.
    XFlush (connection->display);
    return found;
}

std::pair<int, int> WindowObserver::screenPositionOf (unsigned long window) const
{
    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates (connection->display, window, DefaultRootWindow (connection->display.get()), 0, 0, &x, &y, &child);
    return { x, y };
}

// Takes all pending events off the queue and drops the others, so each call counts only what came
// since the last. Announcements arrive because the Connection selected structure events on the
// root window.
int WindowObserver::takeTrayAnnouncements()
{
    auto* display = connection->display.get();
    const auto announcement = XInternAtom (display, "MANAGER", False);
    const auto selection = XInternAtom (display, "_NET_SYSTEM_TRAY_S0", False);
    int count = 0;

    while (XPending (display) > 0)
    {
        XEvent event;
        XNextEvent (display, &event);

        // Owners of other selections announce themselves with the same message type; the second
        // data word names the selection.
        if (event.type == ClientMessage && event.xclient.message_type == announcement
            && Atom (event.xclient.data.l[1]) == selection)
            ++count;
    }

    return count;
}

// Hands the list over and leaves it empty, so an error is reported once. The error of a request
// without a reply is recorded only when Xlib next reads from the server, so it may show up after a
// later query.
std::vector<std::string> WindowObserver::takeErrors()
{
    const std::lock_guard lock (errorsLock);
    return std::exchange (errors, {});
}
} // namespace tessary::test
