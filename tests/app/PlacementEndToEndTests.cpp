// The main window on a desktop whose panel reserves room along the bottom of the screen (tint2 beside openbox),
// on a display of the test's own: placed at start, and moved at the next change of screen when the panel
// starts after the application, the whole window, footer included, lies within the work area that the window
// manager publishes, and the footer is the window's own to click, not the panel's.
#include "ChildProcess.h"
#include "LocalService.h"
#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"
#include "VirtualDisplay.h"
#include "X11Windows.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

using tessary::test::ChildProcess;
using tessary::test::eventually;
using tessary::test::geometryValue;
using tessary::test::LocalService;
using tessary::test::runToEnd;
using tessary::test::ScopedEnvironment;
using tessary::test::TemporaryDirectory;
using tessary::test::VirtualDisplay;
using tessary::test::windowInfo;
using tessary::test::windowsOf;
using tessary::test::windowUnderPointer;
using namespace std::chrono_literals;

namespace
{
constexpr const char* windowTitle = "Tessary Brevanko ZORVA Edition";
constexpr int screenWidth = 1280, screenHeight = 800;
constexpr int panelHeight = 40;

// The middle of the footer's HELP link and of the manage-profiles button on the account screen in English, in
// the window.
const juce::Point<int> helpLink { 543, 484 };
const juce::Point<int> manageProfilesButton { 277, 151 };

/** The work area the window manager publishes on the root window, or an empty rectangle. */
juce::Rectangle<int> publishedWorkArea()
{
    const auto answer = runToEnd ("xprop", { "-root", "_NET_WORKAREA" }).output;
    std::smatch match;
    if (! std::regex_search (answer, match, std::regex (R"(= (\d+), (\d+), (\d+), (\d+))")))
        return {};
    return { std::stoi (match[1]), std::stoi (match[2]), std::stoi (match[3]), std::stoi (match[4]) };
}

class PlacementOnADesktop : public ::testing::Test
{
protected:
    TemporaryDirectory root;
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<ScopedEnvironment> useTheDisplay;
    std::vector<std::unique_ptr<ChildProcess>> desktop;
    LocalService service;
    ScopedEnvironment dataRoot { "TESSARY_DATA_ROOT", (root.path() / "data").string() };
    std::unique_ptr<ChildProcess> application;

    void SetUp() override
    {
        // The work area is the display's: a display of the test's own keeps other tests' desktops out of it.
        display = std::make_unique<VirtualDisplay> (screenWidth, screenHeight);
        useTheDisplay = std::make_unique<ScopedEnvironment> ("DISPLAY", display->getName());
        service.useForThisProcess();
    }

    void TearDown() override
    {
        if (application != nullptr)
            quit();

        // Each desktop program leads a process group of its own, which ends whole.
        for (const auto& program : desktop)
            runToEnd ("kill", { "-KILL", "--", "-" + std::to_string (program->getProcessId()) });
        desktop.clear();
    }

    /** Starts `words` as a program of the desktop, with the test's own home and runtime folder for its settings. */
    void startDesktopProgram (std::vector<std::string> words)
    {
        const auto home = root.path() / "home";
        std::filesystem::create_directories (home);
        std::filesystem::permissions (home, std::filesystem::perms::owner_all);
        words.insert (words.begin(), { "-c", "HOME=\"$0\" XDG_RUNTIME_DIR=\"$0\" exec setsid \"$@\" >/dev/null 2>&1",
                                       home.string() });
        desktop.push_back (std::make_unique<ChildProcess> ("sh", words));
    }

    void startTheWindowManager()
    {
        startDesktopProgram ({ "openbox" });
        ASSERT_TRUE (eventually ([] { return publishedWorkArea() == juce::Rectangle<int> (0, 0, screenWidth, screenHeight); }, 30s))
            << "openbox publishes no work area";
    }

    /** A panel along the whole bottom edge, which reserves its height there for itself. */
    void startTheBottomPanel()
    {
        const auto settings = root.path() / "tint2rc";
        std::ofstream (settings) << "panel_items = TSC\n"
                                    "panel_position = bottom center horizontal\n"
                                    "panel_size = 100% " << panelHeight << "\n"
                                    "strut_policy = follow_size\n"
                                    "panel_layer = top\n"
                                    "background_color = #3050a0 100\n"
                                    "time1_format = %H:%M\n";
        startDesktopProgram ({ "tint2", "-c", settings.string() });
        ASSERT_TRUE (eventually ([] { return publishedWorkArea() == juce::Rectangle<int> (0, 0, screenWidth, screenHeight - panelHeight); }, 30s))
            << "the panel's room is not taken out of the work area: " << publishedWorkArea().toString();
    }

    void startTheApplication()
    {
        application = std::make_unique<ChildProcess> (TESSARY_APPLICATION, std::vector<std::string> {});
        ASSERT_TRUE (eventually ([&] { return windowBounds().getWidth() == 720; }, 60s)) << "no main window";
    }

    void quit()
    {
        runToEnd ("kill", { "-INT", std::to_string (application->getProcessId()) });
        application->wait();
        application = nullptr;
    }

    /** The main window as it is now (the tray icon carries the same name and is told apart by its size). */
    std::string mainWindow() const
    {
        for (const auto& window : windowsOf (application->getProcessId(), std::string ("^") + windowTitle + "$"))
        {
            const auto info = windowInfo (window);
            if (info.find ("Map State: IsViewable") != std::string::npos && geometryValue (info, "Width") > 100)
                return window;
        }
        return {};
    }

    /** Where the main window lies on the screen; empty while there is none. */
    juce::Rectangle<int> windowBounds() const
    {
        const auto info = windowInfo (mainWindow());
        if (info.empty())
            return {};
        return { geometryValue (info, "Absolute upper-left X"), geometryValue (info, "Absolute upper-left Y"),
                 geometryValue (info, "Width"), geometryValue (info, "Height") };
    }

    /** Whether the main window lies whole within the work area once the window has settled where it goes. */
    bool liesWithinTheWorkArea() const
    {
        const auto bounds = windowBounds();
        return bounds.getWidth() == 720 && bounds.getHeight() == 512 && publishedWorkArea().contains (bounds);
    }

    /** Whether the window that a click at `point` of the main window reaches is the main window, not a panel. */
    bool takesAClickAt (juce::Point<int> point) const
    {
        const auto window = mainWindow();
        const auto bounds = windowBounds();
        if (window.empty())
            return false;
        runToEnd ("xdotool", { "mousemove", std::to_string (bounds.getX() + point.x), std::to_string (bounds.getY() + point.y) });
        return windowUnderPointer (display->getName()) == window;
    }

    /** A left click at `point` of the main window, as a user makes it. */
    void click (juce::Point<int> point) const
    {
        ASSERT_TRUE (eventually ([&] { return takesAClickAt (point); }, 10s)) << "the pointer does not reach the window";
        ASSERT_EQ (runToEnd ("xdotool", { "click", "1" }).exitCode, 0);
    }

    /** The whole screen, panel and window, once the window shows its dark screen; saved as `name`.png into the
        test's working folder (in the build folder). */
    void saveScreenshot (const std::string& name) const
    {
        const auto dump = (root.path() / "screen.xwd").string();
        const auto file = (std::filesystem::current_path() / ("placement-" + name + ".png")).string();
        const auto showsTheWindow = [&]
        {
            if (runToEnd ("xwd", { "-silent", "-root", "-out", dump }).exitCode != 0
                || runToEnd ("convert", { "xwd:" + dump, file }).exitCode != 0)
                return false;
            const auto image = juce::ImageFileFormat::loadFrom (juce::File (file));
            const auto middle = windowBounds().getCentre();
            return image.isValid() && image.getPixelAt (middle.x, middle.y).getBrightness() < 0.5f;
        };
        ASSERT_TRUE (eventually (showsTheWindow, 20s)) << "the window is not drawn";
    }
};
} // namespace

TEST_F (PlacementOnADesktop, AWindowStartedBesideABottomPanelLiesAboveIt)
{
    // The window manager may place the window by its own rule when the framework has dropped the window's
    // position from its size hints; either way it lies off the panel.
    ASSERT_NO_FATAL_FAILURE (startTheWindowManager());
    ASSERT_NO_FATAL_FAILURE (startTheBottomPanel());
    ASSERT_NO_FATAL_FAILURE (startTheApplication());

    EXPECT_TRUE (eventually ([&] { return liesWithinTheWorkArea(); }, 20s))
        << "window " << windowBounds().toString() << ", work area " << publishedWorkArea().toString();
    EXPECT_TRUE (eventually ([&] { return takesAClickAt (helpLink); }, 10s)) << "the panel covers the footer";
    ASSERT_NO_FATAL_FAILURE (saveScreenshot ("panel-first"));
}

TEST_F (PlacementOnADesktop, AWindowUnderAPanelThatStartedLaterMovesAboveItAtTheNextScreen)
{
    ASSERT_NO_FATAL_FAILURE (startTheWindowManager());
    ASSERT_NO_FATAL_FAILURE (startTheApplication());
    // Where the window grows to from the middle of the screen while there is no panel: down to its bottom edge.
    // The window manager may have placed it elsewhere, so it is put there as a user would drag it.
    const auto bottomRight = juce::Point<int> (screenWidth - 720, screenHeight - 512);
    ASSERT_TRUE (eventually ([&]
    {
        runToEnd ("xdotool", { "windowmove", mainWindow(), std::to_string (bottomRight.x), std::to_string (bottomRight.y) });
        return eventually ([&] { return windowBounds().getPosition() == bottomRight; }, 2s);
    }, 20s)) << windowBounds().toString();

    ASSERT_NO_FATAL_FAILURE (startTheBottomPanel());
    ASSERT_NO_FATAL_FAILURE (saveScreenshot ("panel-later-covering"));
    EXPECT_FALSE (takesAClickAt (helpLink)) << "the panel starts above the footer";
    // The profile-management screen is the next screen; a click made before the account screen shows its
    // profiles finds no button, and is made again.
    EXPECT_TRUE (eventually ([&]
    {
        click (manageProfilesButton);
        return eventually ([&] { return liesWithinTheWorkArea(); }, 5s);
    }, 40s)) << "window " << windowBounds().toString() << ", work area " << publishedWorkArea().toString();
    EXPECT_TRUE (eventually ([&] { return takesAClickAt (helpLink); }, 10s)) << "the panel covers the footer";
    ASSERT_NO_FATAL_FAILURE (saveScreenshot ("panel-later"));
}
