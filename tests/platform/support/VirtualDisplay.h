#pragma once

#include "ChildProcess.h"

#include <filesystem>
#include <memory>
#include <string>

namespace tessary::test
{
/** An X display of the test's own: a fresh Xvfb, on the first display number that is free, ended with the
    object. For tests that need what is per display (the tray selection, the pointer) to themselves.

    @code
    VirtualDisplay display;
    ScopedEnvironment useIt ("DISPLAY", display.getName());
    @endcode
*/
class VirtualDisplay
{
public:
    /** Starts Xvfb with one screen of `width` x `height` and waits until it takes clients; throws when it
        does not come up. */
    VirtualDisplay (int width = 1280, int height = 800);
    ~VirtualDisplay();

    VirtualDisplay (const VirtualDisplay&) = delete;
    VirtualDisplay& operator= (const VirtualDisplay&) = delete;

    /** ":" followed by the display number, as DISPLAY takes it. */
    const std::string& getName() const noexcept { return name; }

private:
    std::filesystem::path numberFile;
    std::unique_ptr<ChildProcess> server;
    std::string name;
};

/** Of the connections to `display` that `clients` threads open and close at once, `connectionsEach` each, as test
    processes come and go, how many it did not take (they stop at the first). */
int refusedConnections (const std::string& display, int clients, int connectionsEach);

/** Whether a tray host owns the system-tray selection of the default screen of `display`. */
bool hasTrayHost (const std::string& display);

/** The innermost window of `display` under its pointer, as a decimal id (as xdotool gives ids); empty when the
    pointer is over the root window alone. A click goes to this window, or to one of its ancestors. */
std::string windowUnderPointer (const std::string& display);
} // namespace tessary::test
