/*
 * Creates and changes windows through one Xlib connection that lives as long as the object, which
 * is why the windows vanish with it. The public methods take plain ids, send their requests and
 * end with XSync. That wait matters because the server keeps no order between connections: without
 * it, another client could use an id or read a property before the request behind it had arrived.
 */
#include "DesktopWindows.h"

#include "DisplayConnection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tessary::test
{
// Defined here so that the header needs no Xlib types. Construction throws when the display can't
// be opened.
class DesktopWindows::Connection
{
public:
    explicit Connection (const std::string& name) : display (DisplayConnection::open (name)) {}

    const DisplayConnection display;

    Window orRoot (Window window) const { return window == None ? DefaultRootWindow (display.get()) : window; }

    // Only queues the requests; the caller must sync. This lets makeTopLevels() create many
    // windows with a single wait.
    Window make (Window parent, bool shown) const
    {
        const auto window = XCreateSimpleWindow (display, orRoot (parent), 0, 0, 100, 100, 0, 0, 0);
        if (shown)
            XMapWindow (display, window);
        return window;
    }
};

DesktopWindows::DesktopWindows (const std::string& display) : connection (std::make_unique<Connection> (display))
{
}

// Defaulted here, where Connection is complete, as the unique_ptr needs in order to delete it.
DesktopWindows::~DesktopWindows() = default;

unsigned long DesktopWindows::make (unsigned long parent, bool shown)
{
    const auto window = connection->make (Window (parent), shown);
    XSync (connection->display, False);
    return window;
}

unsigned long DesktopWindows::makeApplicationDialog (int x, int y, int width, int height, unsigned long colour)
{
    auto* const display = connection->display.get();
    const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), x, y, (unsigned) width, (unsigned) height, 0, 0, colour);

    // Marks the place and size as the user's choice, which window managers tend to respect. All
    // hints and the type are set before mapping, since a window manager reads them when the window
    // asks to be shown.
    XSizeHints place {};
    place.flags = USPosition | USSize;
    place.x = x;
    place.y = y;
    place.width = width;
    place.height = height;
    XSetWMNormalHints (display, window, &place);

    // Declares that the window relies on the window manager to give it the keyboard focus.
    XWMHints takesTheFocus {};
    takesTheFocus.flags = InputHint;
    takesTheFocus.input = True;
    XSetWMHints (display, window, &takesTheFocus);

    // Xlib takes 32-bit values as longs.
    const long dialog = (long) XInternAtom (display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty (display, window, XInternAtom (display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&dialog), 1);
    XStoreName (display, window, "Another application");
    XMapWindow (display, window);
    XSync (display, False);
    return window;
}

void DesktopWindows::makeTopLevels (int count, int childrenEach)
{
    // With `count` 3 and `childrenEach` 2 this makes 3 + 6 = 9 windows; a count of zero or less
    // makes none.
    for (int made = 0; made < count; ++made)
    {
        const auto window = connection->make (None, true);
        for (int child = 0; child < childrenEach; ++child)
            connection->make (window, true);
    }

    XSync (connection->display, False);
}

// Replaces the old value whole. Empty `values` leave the property in place with no elements;
// remove() is what takes it away.
void DesktopWindows::setCardinals (unsigned long window, const char* property, const std::vector<long>& values)
{
    // Xlib takes 32-bit values as longs.
    XChangeProperty (connection->display, connection->orRoot (Window (window)), XInternAtom (connection->display, property, False), XA_CARDINAL, 32,
                     PropModeReplace, reinterpret_cast<const unsigned char*> (values.data()), int (values.size()));
    XSync (connection->display, False);
}

void DesktopWindows::remove (unsigned long window, const char* property)
{
    XDeleteProperty (connection->display, connection->orRoot (Window (window)), XInternAtom (connection->display, property, False));
    XSync (connection->display, False);
}

// Unlike the property calls, this one and destroy() don't turn 0 into the root window, so they
// need a real window id.
void DesktopWindows::show (unsigned long window, bool shown)
{
    if (shown)
        XMapWindow (connection->display, Window (window));
    else
        XUnmapWindow (connection->display, Window (window));
    XSync (connection->display, False);
}

void DesktopWindows::destroy (unsigned long window)
{
    XDestroyWindow (connection->display, Window (window));
    XSync (connection->display, False);
}
} // namespace tessary::test
