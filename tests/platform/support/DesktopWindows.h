#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tessary::test
{
/** Windows of a client of the test's own on a display (see VirtualDisplay), as other applications, window
    managers and panels have theirs: shown or hidden, inside one another (a client in its frame), reserving room
    along the screen's edges. The server destroys them all when the object goes, as when a client ends; every
    call has been carried out by the server when it returns.

    @code
    DesktopWindows windows (display.getName());
    const auto frame = windows.make (0, true);
    windows.setCardinals (windows.make (frame, true), "_NET_WM_STRUT", { 0, 0, 0, 20 });
    @endcode
*/
class DesktopWindows
{
public:
    explicit DesktopWindows (const std::string& display);
    ~DesktopWindows();

    DesktopWindows (const DesktopWindows&) = delete;
    DesktopWindows& operator= (const DesktopWindows&) = delete;

    /** A new window of 100 x 100 pixels inside `parent` (0: the root window), shown or not; its id. */
    unsigned long make (unsigned long parent, bool shown);

    /** A new shown dialog window at the root, as another application's: at (`x`, `y`), `width` x `height`, where a
        window manager keeps it (a tiling one floats a dialog), filled with `colour` (0xRRGGBB); its id. */
    unsigned long makeApplicationDialog (int x, int y, int width, int height, unsigned long colour);

    /** `count` shown windows at the root, each holding `childrenEach` shown windows. */
    void makeTopLevels (int count, int childrenEach);

    /** Sets the 32-bit CARDINAL `property` of `window` (0: the root window) to `values`, as a panel reserves room
        (`_NET_WM_STRUT`) or a window manager publishes its work area (`_NET_WORKAREA`). */
    void setCardinals (unsigned long window, const char* property, const std::vector<long>& values);

    /** Removes `property` from `window` (0: the root window). */
    void remove (unsigned long window, const char* property);

    /** Shows or hides `window`. */
    void show (unsigned long window, bool shown);

    /** Destroys `window` and every window inside it. */
    void destroy (unsigned long window);

private:
    class Connection;
    std::unique_ptr<Connection> connection;
};
} // namespace tessary::test
