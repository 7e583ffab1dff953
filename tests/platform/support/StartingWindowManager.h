#pragma once

#include <memory>
#include <string>
#include <vector>

namespace tessary::test
{
/** A window manager of the test's own starting on a display (see VirtualDisplay), one step at a time: first it
    lists the root window's children, later it takes each listed window that is shown by then into a frame of
    its own, as window managers do with the windows that were there before them. Like them, it leaves alone a
    window that asks no window manager to handle it (override-redirect), and it does not hold the server between
    the two steps: a window listed at the root may be inside another client's window by the time it is taken.

    @code
    StartingWindowManager windowManager (display.getName());
    windowManager.listTopLevels();
    // ... other clients act ...
    windowManager.frameListedWindows();
    @endcode
*/
class StartingWindowManager
{
public:
    explicit StartingWindowManager (const std::string& display);
    ~StartingWindowManager();

    StartingWindowManager (const StartingWindowManager&) = delete;
    StartingWindowManager& operator= (const StartingWindowManager&) = delete;

    /** Lists the root window's children as they are now. */
    void listTopLevels();

    /** Frames every listed window that is shown now and not override-redirect; the windows it framed. */
    std::vector<unsigned long> frameListedWindows();

private:
    class Connection;
    std::unique_ptr<Connection> connection;
    std::vector<unsigned long> listed;
};
} // namespace tessary::test
