/*
 * Finds X windows and reads their geometry by running command-line tools and picking through the
 * text they print. An id from windowsOf goes to windowInfo, and the text that returns goes to
 * geometryValue.
 */
#include "X11Windows.h"

#include "ChildProcess.h"

#include <regex>
#include <sstream>

namespace tessary::test
{
namespace
{
// A window of another test vanishing mid-walk is rare: three empty answers in a row mean none is there.
constexpr int askings = 3;

std::vector<std::string> searchOnce (int processId, const std::string& namePattern)
{
    // With --all a window must match both the process id and the name; xdotool otherwise accepts
    // either one.
    std::istringstream found (runToEnd ("xdotool", { "search", "--all", "--pid", std::to_string (processId), "--name",
                                                     namePattern }).output);
    std::vector<std::string> windows;
    for (std::string window; found >> window;)
        windows.push_back (window);
    return windows;
}
} // namespace

std::vector<std::string> windowsOf (int processId, const std::string& namePattern)
{
    std::vector<std::string> windows;
    for (int asked = 0; asked < askings && windows.empty(); ++asked)
        windows = searchOnce (processId, namePattern);
    return windows;
}

std::string windowInfo (const std::string& window)
{
    return window.empty() ? std::string() : runToEnd ("xwininfo", { "-id", window }).output;
}

int geometryValue (const std::string& info, const char* field)
{
    std::smatch match;
    // The sign is optional, so "Width: 640" gives 640 and a window left of the screen's edge gives
    // a negative number.
    const std::regex pattern (std::string (field) + ":\\s*(-?\\d+)");
    return std::regex_search (info, match, pattern) ? std::stoi (match[1]) : -1;
}
} // namespace tessary::test
