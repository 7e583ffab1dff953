/*
 * Plays a window manager in two steps over one Xlib connection: listTopLevels stores the ids of
 * the root's children, and frameListedWindows later tries each stored id, whatever has become of
 * the window since. Without a listing first there is nothing to frame.
 */
#include "StartingWindowManager.h"

#include "DisplayConnection.h"

#include <X11/Xlib.h>

namespace tessary::test
{
namespace
{
// A listed window may be gone by the time it is taken: that is no error of the test's.
int ignoreError (Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

class StartingWindowManager::Connection
{
public:
    explicit Connection (const std::string& name) : display (DisplayConnection::open (name)) {}

    std::vector<unsigned long> children() const
    {
        Window root = None, parent = None;
        Window* found = nullptr;
        unsigned int count = 0;
        std::vector<unsigned long> windows;

        if (XQueryTree (display, DefaultRootWindow (display.get()), &root, &parent, &found, &count) != 0)
            windows.assign (found, found + count);

        if (found != nullptr)
            XFree (found);

        return windows;
    }

    /** Frames `window` if it is shown and not override-redirect; whether it did. */
    bool frame (Window window)
    {
        // Xlib has one error handler for the whole process, so the one found here is put back at
        // the end.
        const auto previousHandler = XSetErrorHandler (ignoreError);
        XWindowAttributes attributes {};
        // For a window that is gone the query returns 0, and the attributes are not looked at.
        const bool taken = XGetWindowAttributes (display, window, &attributes) != 0 && ! attributes.override_redirect
                           && attributes.map_state != IsUnmapped;

        if (taken)
        {
            // The frame is 20 pixels taller, a strip above the window: 300 x 200 gets a frame of
            // 300 x 220, with the window at (0, 20).
            const auto frameWindow = XCreateSimpleWindow (display, DefaultRootWindow (display.get()), attributes.x, attributes.y,
                                                          unsigned (attributes.width), unsigned (attributes.height) + 20, 0, 0, 0);
            XReparentWindow (display, window, frameWindow, 0, 20);
            XMapWindow (display, window);
            XMapWindow (display, frameWindow);
        }

        // Errors of the requests above arrive late; the round trip brings them in while they are
        // still ignored.
        XSync (display, False);
        XSetErrorHandler (previousHandler);
        return taken;
    }

private:
    const DisplayConnection display;
};

StartingWindowManager::StartingWindowManager (const std::string& display)
    : connection (std::make_unique<Connection> (display))
{
}

StartingWindowManager::~StartingWindowManager() = default;

void StartingWindowManager::listTopLevels()
{
    listed = connection->children();
}

std::vector<unsigned long> StartingWindowManager::frameListedWindows()
{
    std::vector<unsigned long> framed;

    for (const auto window : listed)
        if (connection->frame (Window (window)))
            framed.push_back (window);

    return framed;
}
} // namespace tessary::test
