#include "platform/x11/NamedDisplay.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace tessary::platform
{
std::optional<std::string> whyNoWindowCanShow()
{
    const char* const named = std::getenv ("DISPLAY");

    if (named == nullptr)
        return "no display is named (DISPLAY is not set)";

    if (*named == '\0')
        return "no display is named (DISPLAY is empty)";

    // Xlib's threads are set up before its first connection: the framework's, later, serves several threads.
    XInitThreads();

    if (Display* const display = XOpenDisplay (named))
    {
        XCloseDisplay (display);
        return std::nullopt;
    }

    return std::string ("the display \"") + named + "\" (DISPLAY) cannot be opened";
}
} // namespace tessary::platform
