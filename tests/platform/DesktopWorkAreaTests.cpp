// The desktop's work area as the application reads it, on displays of the test's own: the room off the panels
// where no window manager publishes an area, on one connection kept across reads, and with no X error reaching
// the process while the windows it reads come and go.
#include "platform/x11/DesktopWorkArea.h"

#include "DesktopWindows.h"
#include "ScopedEnvironment.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using tessary::platform::getDesktopWorkArea;
using tessary::test::DesktopWindows;
using tessary::test::ScopedEnvironment;
using tessary::test::VirtualDisplay;

namespace
{
std::atomic<int> errorsThatReachedTheHandler { 0 };

int countError (Display*, XErrorEvent*)
{
    ++errorsThatReachedTheHandler;
    return 0;
}

std::string toString (const std::optional<tessary::platform::DesktopRectangle>& area)
{
    if (! area.has_value())
        return "none";
    return std::to_string (area->x) + " " + std::to_string (area->y) + " " + std::to_string (area->width) + " "
           + std::to_string (area->height);
}

/** The sockets this process has open, as the kernel names them. */
std::set<std::string> openSockets()
{
    std::set<std::string> sockets;
    for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/fd"))
    {
        std::error_code unreadable;
        const auto target = std::filesystem::read_symlink (entry.path(), unreadable).string();
        if (target.rfind ("socket:", 0) == 0)
            sockets.insert (target);
    }
    return sockets;
}

/** A display of the test's own, named by DISPLAY, with the process's X error handler counting what reaches it. */
class DesktopWorkAreaTest : public ::testing::Test
{
protected:
    VirtualDisplay display;
    ScopedEnvironment useTheDisplay { "DISPLAY", display.getName() };
    DesktopWindows windows { display.getName() };
    XErrorHandler before = nullptr;

    void SetUp() override
    {
        errorsThatReachedTheHandler = 0;
        before = XSetErrorHandler (countError);
    }

    void TearDown() override
    {
        XSetErrorHandler (before);
        EXPECT_EQ (errorsThatReachedTheHandler, 0) << "X errors reached the process's handler";
    }
};
} // namespace

TEST_F (DesktopWorkAreaTest, IsTheRoomOffThePanelsAtTheRootOrInTheirFramesOnly)
{
    // Where a window that reserves room along the bottom sits.
    const struct
    {
        const char* name;
        bool inAFrame;   // in a window at the root, as a window manager frames it; else at the root itself
        bool frameShown;
        bool deeper;     // in a shown window inside the frame: inside an application's window
        const char* expected;
    } cases[] = {
        { "a panel at the root", false, false, false, "0 0 1280 780" },
        { "a panel in a shown frame", true, true, false, "0 0 1280 780" },
        { "a panel in a hidden frame", true, false, false, "none" },
        { "a window inside an application's window", true, true, true, "none" },
    };
    for (const auto& c : cases)
    {
        const auto outer = c.inAFrame ? windows.make (0, c.frameShown) : 0;
        const auto panel = windows.make (c.deeper ? windows.make (outer, true) : outer, true);
        windows.setCardinals (panel, "_NET_WM_STRUT_PARTIAL", { 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 1279 });
        EXPECT_EQ (toString (getDesktopWorkArea()), c.expected) << c.name;

        windows.destroy (outer != 0 ? outer : panel);
    }
}

TEST_F (DesktopWorkAreaTest, KeepsOneConnectionForEveryRead)
{
    const auto before = openSockets();
    EXPECT_EQ (toString (getDesktopWorkArea()), "none") << "no panel, none published";

    const auto afterTheFirst = openSockets();
    std::vector<std::string> opened;
    for (const auto& socket : afterTheFirst)
        if (before.count (socket) == 0)
            opened.push_back (socket);
    EXPECT_EQ (opened.size(), 1u) << "a connection made by the first read, and kept";

    // Each read sees the display as it is now, on the same connection.
    const auto panel = windows.make (0, true);
    const struct
    {
        const char* name;
        const char* strut;
        std::vector<long> reserved;
        std::vector<long> published; // empty: none
        const char* expected;
    } reads[] = {
        { "a panel along the bottom", "_NET_WM_STRUT_PARTIAL", { 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 1279 }, {}, "0 0 1280 780" },
        { "a panel along the top, in the older form", "_NET_WM_STRUT", { 0, 0, 30, 0 }, {}, "0 30 1280 770" },
        { "an area published", "_NET_WM_STRUT", { 0, 0, 30, 0 }, { 0, 0, 1280, 700 }, "0 0 1280 700" },
    };
    for (const auto& read : reads)
    {
        windows.setCardinals (panel, read.strut, read.reserved);
        if (! read.published.empty())
            windows.setCardinals (0, "_NET_WORKAREA", read.published);

        EXPECT_EQ (toString (getDesktopWorkArea()), read.expected) << read.name;
        EXPECT_EQ (openSockets(), afterTheFirst) << read.name;
        windows.remove (panel, read.strut);
    }
}

TEST_F (DesktopWorkAreaTest, AWindowThatGoesDuringAReadMakesNoErrorThatTheProcessSees)
{
    const auto panel = windows.make (0, true);
    windows.setCardinals (panel, "_NET_WM_STRUT", { 0, 0, 0, 20 });

    // Clients whose windows, some with windows inside, the server destroys when they go, one after the other.
    constexpr int clientsToGo = 40;
    std::atomic<int> gone { 0 };
    std::thread comings ([&]
                         {
                             for (; gone < clientsToGo; ++gone)
                                 DesktopWindows (display.getName()).makeTopLevels (40, 4);
                         });

    int reads = 0;
    for (; gone < clientsToGo; ++reads)
        EXPECT_EQ (toString (getDesktopWorkArea()), "0 0 1280 780");

    comings.join();
    EXPECT_GT (reads, 0);
}

TEST (DesktopWorkAreaDisplays, AreReadFromTheDisplayThatDisplayNamesNow)
{
    struct Shown
    {
        std::unique_ptr<VirtualDisplay> display;
        std::unique_ptr<ScopedEnvironment> named;
    };
    const auto show = [] (long height)
    {
        Shown shown { std::make_unique<VirtualDisplay>(), nullptr };
        shown.named = std::make_unique<ScopedEnvironment> ("DISPLAY", shown.display->getName());
        DesktopWindows (shown.display->getName()).setCardinals (0, "_NET_WORKAREA", { 0, 0, 1280, height });
        return shown;
    };

    const auto first = show (760);
    EXPECT_EQ (toString (getDesktopWorkArea()), "0 0 1280 760") << "the first display";

    auto second = show (740);
    EXPECT_EQ (toString (getDesktopWorkArea()), "0 0 1280 740") << "another display, while the first goes on";

    // The server gives the next display the first number free: the ended one's.
    second = {};
    const auto third = show (720);
    EXPECT_EQ (toString (getDesktopWorkArea()), "0 0 1280 720") << "the display after the one read last has ended";
}
