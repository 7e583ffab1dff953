// The main window on the desktops that Debian's window managers and panels make, each on a display of the test's own,
// with real clicks: the whole window, its frame and footer included, lies on the screen off the panels when it starts
// (a tiling window manager floats it at its own size), it stands where it stood each time the tray icon shows it again
// and when it paints again after it was left alone, also in the frame it was given when the desktop started after it,
// and follows the pointer when dragged, coming to rest off the panels when dragged past the screen's top, where the
// drag left it sideways also when the window manager answers late, and a panel that starts after the application is
// left at the next change of screen and when the window is shown again. Beside them: the window names itself to the
// window manager as an ordinary window. And a second launch brings the window to the front, with the focus, on the
// desktop the user is on, whether it was in front already, covered by another application's window, minimised,
// hidden to the tray or left on another desktop.
#include "ChildProcess.h"
#include "DesktopWindows.h"
#include "LocalService.h"
#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"
#include "VirtualDisplay.h"
#include "WindowObserver.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>
#include <utility>

using tessary::test::ChildProcess;
using tessary::test::DesktopWindows;
using tessary::test::eventually;
using tessary::test::hasTrayHost;
using tessary::test::LocalService;
using tessary::test::runToEnd;
using tessary::test::ScopedEnvironment;
using tessary::test::TemporaryDirectory;
using tessary::test::VirtualDisplay;
using tessary::test::WindowObserver;
using tessary::test::waitForEndOrStacks;
using tessary::test::windowUnderPointer;
using namespace std::chrono_literals;

namespace
{
constexpr const char* windowTitle = "Tessary Brevanko ZORVA Edition";
constexpr int screenWidth = 1280, screenHeight = 800;
constexpr int windowWidth = 720, windowHeight = 512;
constexpr int panelHeight = 40;
constexpr int roundsOfHidingAndShowing = 10;

// The middle of the footer's HELP link and of the manage-profiles button on the account screen in English, and
// the two ends of the footer, which runs along the window's bottom edge, in the window.
const juce::Point<int> helpLink { 543, 484 };
const juce::Point<int> manageProfilesButton { 277, 151 };
const juce::Point<int> footerStart { 4, windowHeight - 4 };
const juce::Point<int> footerEnd { windowWidth - 5, windowHeight - 4 };

// The language selector of the account screen, in the window: where it is clicked, and its bottom edge, below
// which its list opens.
const juce::Point<int> languageSelector { 645, 81 };
constexpr int languageSelectorBottom = 94;

// A bare spot of the account screen, which drags the window, and how far it is dragged.
const juce::Point<int> bareSpot { 120, 430 };
const juce::Point<int> dragDistance { -120, -80 };

using CommandLine = std::vector<std::string>;

/** Stops a process, as a machine too busy to run it does, until it is let go or the hold ends. */
class ProcessHold
{
public:
    explicit ProcessHold (int processIdToHold) : processId (processIdToHold) { hold(); }
    ~ProcessHold() { letGo(); }

    ProcessHold (const ProcessHold&) = delete;
    ProcessHold& operator= (const ProcessHold&) = delete;

    void hold()
    {
        if (! std::exchange (held, true))
            runToEnd ("kill", { "-STOP", std::to_string (processId) });
    }

    void letGo()
    {
        if (std::exchange (held, false))
            runToEnd ("kill", { "-CONT", std::to_string (processId) });
    }

private:
    const int processId;
    bool held = false;
};

/** A desktop as Debian installs it, with its default settings. */
struct Desktop
{
    const char* name;
    /** The programs that make it, the window manager first; `home` is their home, which holds their settings. */
    std::function<std::vector<CommandLine> (const std::filesystem::path& home)> programs;
    /** Whether its window manager minimises windows (a tiling one may have no such state). */
    bool minimises = true;
    /** Takes the user from the first desktop to the second, as the desktop's own keys do. */
    CommandLine toTheSecondDesktop { "xdotool", "set_desktop", "1" };
};

std::ostream& operator<< (std::ostream& stream, const Desktop& desktop)
{
    return stream << desktop.name;
}

const Desktop desktops[] = {
    // LXDE's panel beside the window manager LXDE runs, which frames no window that asks for no decorations.
    { "lxde", [] (const std::filesystem::path&) -> std::vector<CommandLine> { return { { "openbox" }, { "lxpanel" } }; } },
    // A tiling window manager with its bar (and tray) along the bottom. Debian's settings, copied to where the
    // user's own are looked for: else a first-run wizard asks which modifier key to use.
    { "i3", [] (const std::filesystem::path& home) -> std::vector<CommandLine> {
          std::filesystem::create_directories (home / ".config" / "i3");
          std::filesystem::copy_file ("/etc/i3/config", home / ".config" / "i3" / "config",
                                      std::filesystem::copy_options::overwrite_existing);
          return { { "i3" } };
      },
      false,
      // It makes a workspace only when the user goes there, and the published desktops are the ones it has.
      { "i3-msg", "workspace", "2" } },
    // A title bar and a border round every window, whether it asks for them or not, and a bar (with the tray)
    // along the top; it publishes no work area.
    { "awesome", [] (const std::filesystem::path&) -> std::vector<CommandLine> { return { { "awesome" } }; } },
};

class PlacementOnADesktop : public ::testing::Test
{
protected:
    TemporaryDirectory root;
    // The work area is the display's: a display of the test's own keeps other tests' desktops out of it.
    std::unique_ptr<VirtualDisplay> display = std::make_unique<VirtualDisplay> (screenWidth, screenHeight);
    ScopedEnvironment useTheDisplay { "DISPLAY", display->getName() };
    WindowObserver observer { display->getName() };
    std::vector<std::unique_ptr<ChildProcess>> desktop;
    LocalService service;
    ScopedEnvironment dataRoot { "TESSARY_DATA_ROOT", (root.path() / "data").string() };
    std::unique_ptr<ChildProcess> application;

    void SetUp() override { service.useForThisProcess(); }

    void TearDown() override
    {
        if (application != nullptr)
            quit();

        // Each desktop program leads a process group of its own, which ends whole.
        for (const auto& program : desktop)
            runToEnd ("kill", { "-KILL", "--", "-" + std::to_string (program->getProcessId()) });
        desktop.clear();
    }

    std::filesystem::path home() const { return root.path() / "home"; }

    /** Starts `words` as a program of the desktop, with the test's own home and runtime folder for its settings. */
    void startDesktopProgram (std::vector<std::string> words)
    {
        std::filesystem::create_directories (home());
        std::filesystem::permissions (home(), std::filesystem::perms::owner_all);
        words.insert (words.begin(), { "-c", "HOME=\"$0\" XDG_RUNTIME_DIR=\"$0\" exec setsid \"$@\" >/dev/null 2>&1",
                                       home().string() });
        desktop.push_back (std::make_unique<ChildProcess> ("sh", words));
    }

    /** The work area the window manager publishes on the root window, or an empty rectangle. */
    static juce::Rectangle<int> publishedWorkArea()
    {
        const auto answer = runToEnd ("xprop", { "-root", "_NET_WORKAREA" }).output;
        std::smatch match;
        if (! std::regex_search (answer, match, std::regex (R"(= (\d+), (\d+), (\d+), (\d+))")))
            return {};
        return { std::stoi (match[1]), std::stoi (match[2]), std::stoi (match[3]), std::stoi (match[4]) };
    }

    /** The screen less the room that the shown panels reserve along its edges for themselves. */
    juce::Rectangle<int> roomOffThePanels() const
    {
        int left = 0, right = 0, top = 0, bottom = 0;

        for (const auto panel : observer.viewableWindowsWith ("_NET_WM_STRUT_PARTIAL"))
        {
            const auto words = observer.wordsOf (panel, "_NET_WM_STRUT_PARTIAL");
            if (words.size() < 4)
                continue;
            left = std::max (left, int (words[0]));
            right = std::max (right, int (words[1]));
            top = std::max (top, int (words[2]));
            bottom = std::max (bottom, int (words[3]));
        }

        return { left, top, screenWidth - left - right, screenHeight - top - bottom };
    }

    bool hasAWindowManager() const { return ! observer.wordsOf (observer.getRoot(), "_NET_SUPPORTING_WM_CHECK").empty(); }

    void startTheWindowManager()
    {
        startDesktopProgram ({ "openbox" });
        ASSERT_TRUE (eventually ([] { return publishedWorkArea() == juce::Rectangle<int> (0, 0, screenWidth, screenHeight); }, 30s))
            << "openbox publishes no work area";
    }

    /** A panel along the whole bottom edge, with a tray, which reserves its height there for itself. */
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

    /** Starts `programs` and waits until the desktop stands: a window manager, a panel that reserves room for
        itself, a tray, and the panel's room taken out of the work area where the window manager publishes one. */
    void startTheDesktop (const std::vector<CommandLine>& programs)
    {
        for (const auto& program : programs)
            startDesktopProgram (program);

        ASSERT_TRUE (eventually ([&]
        {
            const auto room = roomOffThePanels();
            const auto workArea = publishedWorkArea();
            return hasAWindowManager() && room != juce::Rectangle<int> (0, 0, screenWidth, screenHeight)
                   && hasTrayHost (display->getName()) && (workArea.isEmpty() || workArea == room);
        }, 60s)) << "the desktop does not come up: room off the panels " << roomOffThePanels().toString() << ", work area "
                 << publishedWorkArea().toString() << ", tray " << hasTrayHost (display->getName());
    }

    void startTheApplication()
    {
        application = std::make_unique<ChildProcess> (TESSARY_APPLICATION, std::vector<std::string> {});
        ASSERT_TRUE (eventually ([&] { return windowBounds().getWidth() == windowWidth; }, 60s)) << "no main window";
    }

    void quit()
    {
        runToEnd ("kill", { "-INT", std::to_string (application->getProcessId()) });
        application->wait();
        application = nullptr;
    }

    /** The application's windows as another client sees them. */
    std::vector<std::pair<unsigned long, WindowObserver::State>> applicationWindows() const
    {
        std::vector<std::pair<unsigned long, WindowObserver::State>> windows;
        for (const auto window : observer.windowsWith ("_NET_WM_PID", application->getProcessId()))
            windows.emplace_back (window, observer.stateOf (window));
        return windows;
    }

    /** The main window while it is shown, else 0 (the tray icon carries the same name and is told apart by its
        size; menus and tooltips by the window manager leaving them alone, as it leaves the icon). */
    unsigned long mainWindow() const
    {
        for (const auto& [window, state] : applicationWindows())
            if (state.viewable && state.width > 100 && ! state.overrideRedirect && observer.nameOf (window) == windowTitle)
                return window;
        return 0;
    }

    /** The tray icon once a tray has docked and shown it, else 0. */
    unsigned long trayIcon() const
    {
        for (const auto& [window, state] : applicationWindows())
            if (state.viewable && state.width <= 100 && ! state.parentIsRoot && observer.nameOf (window) == windowTitle)
                return window;
        return 0;
    }

    /** Where `window` lies on the screen; empty for none. */
    juce::Rectangle<int> boundsOf (unsigned long window) const
    {
        const auto state = observer.stateOf (window);
        if (! state.exists)
            return {};
        const auto [x, y] = observer.screenPositionOf (window);
        return { x, y, state.width, state.height };
    }

    /** Where the main window lies on the screen; empty while it is not shown. */
    juce::Rectangle<int> windowBounds() const { return boundsOf (mainWindow()); }

    /** The main window with the frame the window manager publishes round it. */
    juce::Rectangle<int> frameBounds() const
    {
        const auto window = mainWindow();
        const auto words = observer.wordsOf (window, "_NET_FRAME_EXTENTS");
        const auto bounds = boundsOf (window);
        if (words.size() != 4)
            return bounds;
        return juce::BorderSize<int> (int (words[2]), int (words[0]), int (words[3]), int (words[1])).addedTo (bounds);
    }

    /** Where the frame that the window manager has put round the main window lies on the screen, as the window
        manager draws it (whether or not it publishes the frame's size): the window's ancestor that stands on the
        root window; the window itself while nothing frames it, or while it is not shown. */
    juce::Rectangle<int> outerFrameBounds() const
    {
        auto outer = mainWindow();
        for (auto state = observer.stateOf (outer); state.exists && ! state.parentIsRoot; state = observer.stateOf (outer))
            outer = state.parent;
        return boundsOf (outer);
    }

    /** Whether the main window lies whole within the work area once the window has settled where it goes. */
    bool liesWithinTheWorkArea() const
    {
        const auto bounds = windowBounds();
        return bounds.getWidth() == windowWidth && bounds.getHeight() == windowHeight && publishedWorkArea().contains (bounds);
    }

    /** Whether the main window, at its own size, lies with its frame within the screen off the panels, and
        within the work area where the window manager publishes one. */
    bool liesWhole() const
    {
        const auto bounds = windowBounds();
        const auto frame = frameBounds();
        const auto workArea = publishedWorkArea();
        return bounds.getWidth() == windowWidth && bounds.getHeight() == windowHeight && roomOffThePanels().contains (frame)
               && (workArea.isEmpty() || workArea.contains (frame));
    }

    std::string describePlace() const
    {
        return "window " + windowBounds().toString().toStdString() + ", frame " + frameBounds().toString().toStdString()
               + ", off the panels " + roomOffThePanels().toString().toStdString() + ", work area "
               + publishedWorkArea().toString().toStdString();
    }

    /** Whether the window that a click at `point` of the main window reaches is the main window, not a panel. */
    bool takesAClickAt (juce::Point<int> point) const
    {
        const auto window = mainWindow();
        const auto bounds = boundsOf (window);
        if (window == 0)
            return false;
        runToEnd ("xdotool", { "mousemove", std::to_string (bounds.getX() + point.x), std::to_string (bounds.getY() + point.y) });
        return windowUnderPointer (display->getName()) == std::to_string (window);
    }

    /** Whether the footer, end to end, is the window's own to click: nothing covers it and it is on the screen. */
    bool showsItsFooter() const
    {
        return takesAClickAt (footerStart) && takesAClickAt (helpLink) && takesAClickAt (footerEnd);
    }

    /** A left click at `point` of the main window, as a user makes it. */
    void click (juce::Point<int> point) const
    {
        ASSERT_TRUE (eventually ([&] { return takesAClickAt (point); }, 10s)) << "the pointer does not reach the window";
        ASSERT_EQ (runToEnd ("xdotool", { "click", "1" }).exitCode, 0);
    }

    /** Sends the application an event that changes nothing. The framework's event loop leaves events that it has
        read off the display while it painted for the next event to bring; a hand on a mouse makes many. */
    void wakeTheApplication() const
    {
        runToEnd ("xprop", { "-id", std::to_string (mainWindow()), "-f", "_TESSARY_TEST_WAKE", "8s", "-set",
                             "_TESSARY_TEST_WAKE", "awake" });
    }

    /** Puts the window where it grows to from the middle of the screen while there is no panel: down to the
        screen's bottom edge. The window manager may have placed it elsewhere, so it is put there as a user would
        drag it. */
    void putTheWindowInTheBottomRightCorner() const
    {
        const auto bottomRight = juce::Point<int> (screenWidth - windowWidth, screenHeight - windowHeight);
        ASSERT_TRUE (eventually ([&]
        {
            runToEnd ("xdotool", { "windowmove", std::to_string (mainWindow()), std::to_string (bottomRight.x),
                                   std::to_string (bottomRight.y) });
            return eventually ([&] { return windowBounds().getPosition() == bottomRight; }, 2s);
        }, 20s)) << windowBounds().toString();
    }

    /** A left click on the tray icon, as a user makes it, once the pointer is over the icon itself. */
    void clickTheTrayIcon() const
    {
        std::string under;
        ASSERT_TRUE (eventually ([&]
        {
            const auto icon = trayIcon();
            const auto centre = boundsOf (icon).getCentre();
            runToEnd ("xdotool", { "mousemove", std::to_string (centre.x), std::to_string (centre.y) });
            under = windowUnderPointer (display->getName());
            return icon != 0 && under == std::to_string (icon);
        }, 30s)) << "the pointer does not reach the tray icon; it is over " << under;
        ASSERT_EQ (runToEnd ("xdotool", { "click", "1" }).exitCode, 0);
    }

    /** The application's menus and lists that are open now (windows at the root that no window manager frames;
        the tray icon's, which none frames either, shows only in the tray). */
    std::vector<unsigned long> openLists() const
    {
        std::vector<unsigned long> found;
        for (const auto& [window, state] : applicationWindows())
            if (state.viewable && state.overrideRedirect && state.parentIsRoot)
                found.push_back (window);
        return found;
    }

    /** Hides the window with a click on the tray icon and shows it again with a second. */
    void hideAndShowThroughTheTrayIcon() const
    {
        ASSERT_NO_FATAL_FAILURE (clickTheTrayIcon());
        ASSERT_TRUE (eventually ([&] { return mainWindow() == 0; }, 20s)) << "hidden by the first click";
        ASSERT_NO_FATAL_FAILURE (clickTheTrayIcon());
        ASSERT_TRUE (eventually ([&] { return mainWindow() != 0; }, 20s)) << "shown by the second click";
    }

    /** Launches the application again and returns how that launch ended (exit code -2 when it runs on). */
    static ChildProcess::Result launchAgain()
    {
        ChildProcess second (TESSARY_APPLICATION, {});
        return waitForEndOrStacks (second, 20s);
    }

    /** The desktop the user is on, as the window manager publishes it; -1 for none. */
    long currentDesktop() const
    {
        const auto words = observer.wordsOf (observer.getRoot(), "_NET_CURRENT_DESKTOP");
        return words.size() == 1 ? words.front() : -1;
    }

    /** The window that has the keyboard focus, as the display has it. */
    static std::string focusedWindow() { return runToEnd ("xdotool", { "getwindowfocus" }).output; }

    /** Whether the main window is shown on the desktop the user is on as the active window, with the keyboard focus.
        Asked before the pointer moves over it: a window manager whose focus follows the pointer would give it. */
    bool hasTheFocus() const
    {
        const auto window = mainWindow();
        const auto desktop = observer.wordsOf (window, "_NET_WM_DESKTOP");
        return window != 0 && desktop.size() == 1 && desktop.front() == currentDesktop()
               && observer.wordsOf (observer.getRoot(), "_NET_ACTIVE_WINDOW") == std::vector<long> { long (window) }
               && focusedWindow() == std::to_string (window) + "\n";
    }

    /** Whether the main window is in front of every other window, corner to corner. */
    bool isInFront() const
    {
        return takesAClickAt ({ 0, 0 }) && takesAClickAt (juce::Point<int> (windowWidth, windowHeight) / 2)
               && takesAClickAt ({ windowWidth - 1, windowHeight - 1 });
    }

    std::string describeTheFront() const
    {
        const auto window = mainWindow();
        const auto active = observer.wordsOf (observer.getRoot(), "_NET_ACTIVE_WINDOW");
        const auto desktop = observer.wordsOf (window, "_NET_WM_DESKTOP");
        return "window " + std::to_string (window) + " on desktop " + (desktop.empty() ? "none" : std::to_string (desktop.front()))
               + " of " + std::to_string (currentDesktop()) + ", active " + (active.empty() ? "none" : std::to_string (active.front()))
               + ", focus " + focusedWindow() + "under the pointer at its middle " + windowUnderPointer (display->getName());
    }

    /** The whole screen, panels and window, once the window shows its dark blue screen; saved as `name`.png into
        the test's working folder (in the build folder). */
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
            const auto colour = image.isValid() ? image.getPixelAt (middle.x, middle.y) : juce::Colour();
            // The screens' dark blue: neither the black of a bare screen nor a wallpaper's grey, which show
            // through a window not yet drawn.
            return colour.getBrightness() < 0.5f && colour.getBlue() > colour.getRed() + 16;
        };
        ASSERT_TRUE (eventually (showsTheWindow, 20s)) << "the window is not drawn";
    }
};

class PlacementOnEachDesktop : public PlacementOnADesktop, public ::testing::WithParamInterface<Desktop>
{
protected:
    void startTheDesktop() { PlacementOnADesktop::startTheDesktop (GetParam().programs (home())); }
};
} // namespace

TEST_F (PlacementOnADesktop, AWindowStartedBesideABottomPanelLiesAboveIt)
{
    // The window manager may place the window by its own rule when the framework has dropped the window's
    // position from its size hints; either way it lies off the panel.
    ASSERT_NO_FATAL_FAILURE (startTheWindowManager());
    ASSERT_NO_FATAL_FAILURE (startTheBottomPanel());
    ASSERT_NO_FATAL_FAILURE (startTheApplication());

    EXPECT_TRUE (eventually ([&] { return liesWithinTheWorkArea(); }, 20s)) << describePlace();
    EXPECT_TRUE (eventually ([&] { return takesAClickAt (helpLink); }, 10s)) << "the panel covers the footer";
    ASSERT_NO_FATAL_FAILURE (saveScreenshot ("panel-first"));
}

TEST_F (PlacementOnADesktop, AWindowUnderAPanelThatStartedLaterMovesAboveItAtTheNextScreen)
{
    ASSERT_NO_FATAL_FAILURE (startTheWindowManager());
    ASSERT_NO_FATAL_FAILURE (startTheApplication());
    ASSERT_NO_FATAL_FAILURE (putTheWindowInTheBottomRightCorner());

    ASSERT_NO_FATAL_FAILURE (startTheBottomPanel());
    ASSERT_NO_FATAL_FAILURE (saveScreenshot ("panel-later-covering"));
    EXPECT_FALSE (takesAClickAt (helpLink)) << "the panel starts above the footer";
    // The profile-management screen is the next screen; a click made before the account screen shows its
    // profiles finds no button, and is made again.
    EXPECT_TRUE (eventually ([&]
    {
        click (manageProfilesButton);
        return eventually ([&] { return liesWithinTheWorkArea(); }, 5s);
    }, 40s)) << describePlace();
    EXPECT_TRUE (eventually ([&] { return takesAClickAt (helpLink); }, 10s)) << "the panel covers the footer";
    ASSERT_NO_FATAL_FAILURE (saveScreenshot ("panel-later"));
}

TEST_F (PlacementOnADesktop, AWindowUnderAPanelThatStartedLaterIsShownAgainAboveIt)
{
    ASSERT_NO_FATAL_FAILURE (startTheWindowManager());
    ASSERT_NO_FATAL_FAILURE (startTheApplication());
    ASSERT_NO_FATAL_FAILURE (putTheWindowInTheBottomRightCorner());

    ASSERT_NO_FATAL_FAILURE (startTheBottomPanel());
    ASSERT_TRUE (eventually ([&] { return hasTrayHost (display->getName()); }, 30s)) << "the panel has no tray";
    EXPECT_FALSE (takesAClickAt (helpLink)) << "the panel starts above the footer";

    ASSERT_NO_FATAL_FAILURE (hideAndShowThroughTheTrayIcon());
    EXPECT_TRUE (eventually ([&] { return liesWithinTheWorkArea(); }, 20s)) << describePlace();
    EXPECT_TRUE (eventually ([&] { return showsItsFooter(); }, 10s)) << "the panel covers the footer";
    ASSERT_NO_FATAL_FAILURE (saveScreenshot ("panel-later-shown-again"));
}

TEST_F (PlacementOnADesktop, TheWindowNamesItselfAsAnOrdinaryWindow)
{
    // Read as a window manager reads them when it takes the window, which is before it is shown.
    ASSERT_NO_FATAL_FAILURE (startTheApplication());
    const auto window = std::to_string (mainWindow());

    EXPECT_EQ (runToEnd ("xprop", { "-id", window, "_NET_WM_NAME" }).output,
               std::string ("_NET_WM_NAME(UTF8_STRING) = \"") + windowTitle + "\"\n");
    EXPECT_EQ (runToEnd ("xprop", { "-id", window, "_NET_WM_WINDOW_TYPE" }).output,
               "_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_NORMAL\n");
}

TEST_P (PlacementOnEachDesktop, TheWindowStartsWholeOnTheScreenOffThePanelsAtItsOwnSize)
{
    // At its own size: a tiling window manager that stretched it over a tile would leave the rest black.
    ASSERT_NO_FATAL_FAILURE (startTheDesktop());
    ASSERT_NO_FATAL_FAILURE (startTheApplication());

    EXPECT_TRUE (eventually ([&] { return liesWhole(); }, 20s)) << describePlace();
    EXPECT_TRUE (eventually ([&] { return showsItsFooter(); }, 10s)) << "the footer is covered or off the screen; " << describePlace();
    // In the middle: not grown from the corner where the framework's first, smaller size stood in the middle. The
    // frame may come after the window has placed itself, and shift it by its own width.
    const auto middle = roomOffThePanels().getCentre();
    EXPECT_TRUE (eventually ([&] { return frameBounds().getCentre().getDistanceFrom (middle) <= 30; }, 10s))
        << "the middle is " << middle.toString() << "; " << describePlace();
    ASSERT_NO_FATAL_FAILURE (saveScreenshot (GetParam().name));
}

TEST_P (PlacementOnEachDesktop, TheWindowStandsWhereItStoodEachTimeTheTrayIconShowsItAgain)
{
    ASSERT_NO_FATAL_FAILURE (startTheDesktop());
    ASSERT_NO_FATAL_FAILURE (startTheApplication());
    ASSERT_TRUE (eventually ([&] { return liesWhole() && showsItsFooter(); }, 20s)) << describePlace();
    const auto where = windowBounds();

    for (int round = 1; round <= roundsOfHidingAndShowing; ++round)
    {
        ASSERT_NO_FATAL_FAILURE (hideAndShowThroughTheTrayIcon()) << "round " << round;
        ASSERT_TRUE (eventually ([&] { return windowBounds() == where && liesWhole(); }, 20s))
            << "round " << round << ": stood at " << where.toString() << ", now " << describePlace();
    }

    EXPECT_TRUE (eventually ([&] { return showsItsFooter(); }, 10s)) << describePlace();
    ASSERT_NO_FATAL_FAILURE (saveScreenshot (GetParam().name + std::string ("-shown-again")));
}

TEST_P (PlacementOnEachDesktop, TheWindowShownBeforeTheDesktopStartedStandsInTheSameFrameWhenShownAgain)
{
    // On a display where no window manager has run yet, as when the application starts with the session.
    ASSERT_NO_FATAL_FAILURE (startTheApplication());
    ASSERT_NO_FATAL_FAILURE (startTheDesktop());
    // The window manager takes the window that is already shown once it has started, and frames it.
    ASSERT_TRUE (eventually ([&]
    {
        const auto window = mainWindow();
        return window != 0 && ! observer.stateOf (window).parentIsRoot && liesWhole();
    }, 20s)) << describePlace();
    const auto where = windowBounds();
    const auto frame = outerFrameBounds();

    for (int round = 1; round <= 2; ++round)
    {
        ASSERT_NO_FATAL_FAILURE (hideAndShowThroughTheTrayIcon()) << "round " << round;
        ASSERT_TRUE (eventually ([&] { return windowBounds() == where && outerFrameBounds() == frame; }, 20s))
            << "round " << round << ": stood at " << where.toString() << " in a frame at " << frame.toString()
            << ", now at " << windowBounds().toString() << " in a frame at " << outerFrameBounds().toString();
    }
}

TEST_P (PlacementOnEachDesktop, TheWindowLeftAloneStandsStillWhenItPaintsAgain)
{
    ASSERT_NO_FATAL_FAILURE (startTheDesktop());
    ASSERT_NO_FATAL_FAILURE (startTheApplication());
    ASSERT_TRUE (eventually ([&] { return liesWhole() && showsItsFooter(); }, 20s)) << describePlace();
    const auto where = windowBounds();
    runToEnd ("xdotool", { "mousemove", "0", std::to_string (screenHeight - 1) });

    // Left alone as a user leaves it, for longer than the three seconds for which the framework keeps a window's
    // picture while nothing is painted: that is the state this is about, not an event to wait for.
    std::this_thread::sleep_for (5s);

    // The pointer over the HELP link makes the window paint it lit.
    const auto window = mainWindow();
    const auto before = observer.pixelsOf (window);
    runToEnd ("xdotool", { "mousemove", std::to_string (where.getX() + helpLink.x), std::to_string (where.getY() + helpLink.y) });
    ASSERT_TRUE (eventually ([&] { return observer.pixelsOf (window) != before; }, 10s)) << "the window does not paint";

    // A window the window manager takes after the paint: it has acted on whatever the window asked before.
    ASSERT_TRUE (observer.aWindowManagerTakesWindows (20s));
    EXPECT_EQ (windowBounds().toString(), where.toString()) << describePlace();
    EXPECT_TRUE (liesWhole()) << describePlace();
}

TEST_P (PlacementOnEachDesktop, TheWindowDraggedByItsBodyFollowsThePointer)
{
    ASSERT_NO_FATAL_FAILURE (startTheDesktop());
    ASSERT_NO_FATAL_FAILURE (startTheApplication());
    ASSERT_TRUE (eventually ([&] { return liesWhole() && showsItsFooter(); }, 20s)) << describePlace();
    const auto where = windowBounds().getPosition();
    const auto standsAt = [&] (juce::Point<int> place)
    {
        return eventually ([&]
        {
            wakeTheApplication();
            return windowBounds().getPosition() == place;
        }, 10s);
    };

    // In steps, as a hand moves, each one answered by the window manager before the next.
    ASSERT_TRUE (eventually ([&] { return takesAClickAt (bareSpot); }, 10s));
    const auto grip = where + bareSpot;
    ASSERT_EQ (runToEnd ("xdotool", { "mousedown", "1" }).exitCode, 0);
    constexpr int steps = 8;
    for (int step = 1; step <= steps; ++step)
    {
        const auto pointer = grip + dragDistance * step / steps;
        runToEnd ("xdotool", { "mousemove", std::to_string (pointer.x), std::to_string (pointer.y) });
        EXPECT_TRUE (standsAt (where + dragDistance * step / steps)) << "step " << step << ": " << describePlace();
    }
    ASSERT_EQ (runToEnd ("xdotool", { "mouseup", "1" }).exitCode, 0);
    EXPECT_TRUE (standsAt (where + dragDistance))
        << "stood at " << where.toString() << ", dragged by " << dragDistance.toString() << ", now " << describePlace();
}

TEST_P (PlacementOnEachDesktop, TheWindowDraggedPastTheTopOfTheScreenComesToRestOffThePanels)
{
    ASSERT_NO_FATAL_FAILURE (startTheDesktop());
    ASSERT_NO_FATAL_FAILURE (startTheApplication());
    ASSERT_TRUE (eventually ([&] { return liesWhole() && showsItsFooter(); }, 20s)) << describePlace();
    const auto where = windowBounds().getPosition();
    const auto frameTop = frameBounds().getY();

    // Up until the frame would stand well above the screen's top edge (and any bar along it), in steps as a
    // hand moves; the drag may take the window there while it lasts.
    ASSERT_TRUE (eventually ([&] { return takesAClickAt (bareSpot); }, 10s));
    const auto grip = where + bareSpot;
    const auto distance = juce::Point<int> (-40, -(frameTop + 60));
    ASSERT_EQ (runToEnd ("xdotool", { "mousedown", "1" }).exitCode, 0);
    constexpr int steps = 8;
    for (int step = 1; step <= steps; ++step)
    {
        const auto pointer = grip + distance * step / steps;
        runToEnd ("xdotool", { "mousemove", std::to_string (pointer.x), std::to_string (pointer.y) });
        // Each step answered before the next, as long as it keeps the window on the screen.
        if (where.y + distance.y * step / steps >= 0)
        {
            EXPECT_TRUE (eventually ([&]
            {
                wakeTheApplication();
                return windowBounds().getPosition() == where + distance * step / steps;
            }, 10s)) << "step " << step << ": " << describePlace();
        }
    }
    ASSERT_EQ (runToEnd ("xdotool", { "mouseup", "1" }).exitCode, 0);

    // At rest, the frame's top lies along the top of the room off the panels, where the drag left it sideways.
    const auto room = roomOffThePanels();
    EXPECT_TRUE (eventually ([&]
    {
        wakeTheApplication();
        return liesWhole() && frameBounds().getY() == room.getY();
    }, 20s)) << "dragged by " << distance.toString() << " from " << where.toString() << "; " << describePlace();
    EXPECT_EQ (windowBounds().getX(), where.x + distance.x) << describePlace();
    ASSERT_NO_FATAL_FAILURE (saveScreenshot (GetParam().name + std::string ("-dragged-past-the-top")));
}

TEST_P (PlacementOnEachDesktop, TheWindowDraggedPastTheTopComesToRestWhereTheDragLeftItThoughAnswersComeLate)
{
    // A busy window manager answers a step of the drag after the application has taken the next one, and its
    // answer, where the window stood a step before, reaches the application between the last step and the
    // release. Held in turn, the window manager and the application meet that order every time.
    ASSERT_NO_FATAL_FAILURE (startTheDesktop());
    ASSERT_NO_FATAL_FAILURE (startTheApplication());
    ASSERT_TRUE (eventually ([&] { return liesWhole() && showsItsFooter(); }, 20s)) << describePlace();
    const auto where = windowBounds().getPosition();
    const auto frame = frameBounds().getPosition();
    const auto room = roomOffThePanels();
    const auto askedPlace = [&]
    {
        wakeTheApplication();
        const auto place = observer.askedPlaceOf (mainWindow());
        return place.has_value() ? juce::Point<int> (place->first, place->second) : juce::Point<int>();
    };

    // A step on the screen, answered before the window manager is held: the press and the grab that the window
    // manager may hold on it are done with then. The next two take the frame above the screen's top edge (and any
    // bar along it).
    const auto openingStep = juce::Point<int> (-10, -10);
    const auto firstStep = juce::Point<int> (-20, -(frame.y + 30));
    const auto lastStep = juce::Point<int> (-40, -(frame.y + 60));
    ASSERT_TRUE (eventually ([&] { return takesAClickAt (bareSpot); }, 10s));
    const auto grip = where + bareSpot;
    const auto movePointerBy = [&] (juce::Point<int> step)
    {
        runToEnd ("xdotool", { "mousemove", std::to_string (grip.x + step.x), std::to_string (grip.y + step.y) });
    };

    ASSERT_EQ (runToEnd ("xdotool", { "mousedown", "1" }).exitCode, 0);
    movePointerBy (openingStep);
    ASSERT_TRUE (eventually ([&]
    {
        wakeTheApplication();
        return windowBounds().getPosition() == where + openingStep;
    }, 10s)) << "the window does not follow the pointer: " << describePlace();

    ProcessHold windowManager (desktop.front()->getProcessId());
    movePointerBy (firstStep);
    ASSERT_TRUE (eventually ([&] { return askedPlace() == frame + firstStep; }, 10s))
        << "the first step is not asked for: " << askedPlace().toString();
    {
        ProcessHold theApplication (application->getProcessId());
        movePointerBy (lastStep);
        windowManager.letGo();
        ASSERT_TRUE (eventually ([&] { return windowBounds().getPosition() == where + firstStep; }, 10s))
            << "the first step is not answered: " << describePlace();
        windowManager.hold();
        ASSERT_EQ (runToEnd ("xdotool", { "mouseup", "1" }).exitCode, 0);
    }
    ASSERT_TRUE (eventually ([&] { return askedPlace().y == room.getY(); }, 10s))
        << "no place at rest is asked for: " << askedPlace().toString();
    windowManager.letGo();

    EXPECT_TRUE (eventually ([&]
    {
        wakeTheApplication();
        return liesWhole() && frameBounds().getY() == room.getY();
    }, 20s)) << "dragged by " << lastStep.toString() << " from " << where.toString() << "; " << describePlace();
    EXPECT_EQ (windowBounds().getX(), where.x + lastStep.x) << describePlace();
}

TEST_P (PlacementOnEachDesktop, TheListsOfTheWindowShownAgainOpenByTheirControls)
{
    // The framework places a list by where it counts the window to be, which it reads from the window manager's
    // doings while the window is taken again.
    ASSERT_NO_FATAL_FAILURE (startTheDesktop());
    ASSERT_NO_FATAL_FAILURE (startTheApplication());
    ASSERT_TRUE (eventually ([&] { return liesWhole() && showsItsFooter(); }, 20s)) << describePlace();

    for (int round = 1; round <= roundsOfHidingAndShowing; ++round)
    {
        ASSERT_NO_FATAL_FAILURE (hideAndShowThroughTheTrayIcon()) << "round " << round;
        // A click that reaches the window before its screen is drawn again opens nothing, and is made again.
        std::vector<unsigned long> lists;
        ASSERT_TRUE (eventually ([&]
        {
            click (languageSelector);
            return eventually ([&]
            {
                wakeTheApplication();
                return (lists = openLists()).size() == 1;
            }, 5s);
        }, 40s)) << "round " << round << ": no list";

        const auto selector = windowBounds().getPosition() + languageSelector;
        const auto list = boundsOf (lists.front());
        EXPECT_TRUE (std::abs (list.getY() - (windowBounds().getY() + languageSelectorBottom)) <= 8
                     && list.getX() <= selector.x && list.getRight() >= selector.x)
            << "round " << round << ": the list opens at " << list.toString() << ", its selector is at " << selector.toString();

        ASSERT_NO_FATAL_FAILURE (click (bareSpot)) << "round " << round;
        ASSERT_TRUE (eventually ([&]
        {
            wakeTheApplication();
            return openLists().empty();
        }, 20s)) << "round " << round << ": the list stays open";
    }
}

TEST_P (PlacementOnEachDesktop, ASecondLaunchBringsTheWindowToTheFrontWithTheFocusOnTheUsersDesktop)
{
    ASSERT_NO_FATAL_FAILURE (startTheDesktop());
    ASSERT_NO_FATAL_FAILURE (startTheApplication());
    ASSERT_TRUE (eventually ([&] { return liesWhole() && showsItsFooter(); }, 20s)) << describePlace();
    DesktopWindows otherApplication (display->getName());

    struct Case
    {
        const char* name;
        std::function<void()> leaveTheWindow;
        bool leftInFront = false;
        bool needsMinimising = false;
    };
    const Case cases[] = {
        { "in front", [] {}, true },
        { "covered", [&]
          {
              const auto frame = frameBounds();
              otherApplication.makeApplicationDialog (frame.getX(), frame.getY(), frame.getWidth(), frame.getHeight(), 0x808080);
          } },
        { "minimised", [&] { ASSERT_EQ (runToEnd ("xdotool", { "windowminimize", std::to_string (mainWindow()) }).exitCode, 0); }, false, true },
        { "hidden to the tray", [&] { ASSERT_NO_FATAL_FAILURE (clickTheTrayIcon()); } },
        { "on another desktop", [&]
          {
              ASSERT_EQ (currentDesktop(), 0);
              const auto& command = GetParam().toTheSecondDesktop;
              ASSERT_EQ (runToEnd (command.front(), { command.begin() + 1, command.end() }).exitCode, 0);
              ASSERT_TRUE (eventually ([&] { return currentDesktop() == 1; }, 10s));
          } },
    };

    for (const auto& c : cases)
    {
        if (c.needsMinimising && ! GetParam().minimises)
            continue;

        SCOPED_TRACE (c.name);
        ASSERT_NO_FATAL_FAILURE (c.leaveTheWindow());
        const auto desktopBefore = currentDesktop();
        if (! c.leftInFront)
        {
            ASSERT_TRUE (eventually ([&] { return ! hasTheFocus() && ! isInFront(); }, 10s)) << "still in front: " << describeTheFront();
        }
        // Off the window, over no window of an application: where the window comes, the pointer gives it nothing.
        runToEnd ("xdotool", { "mousemove", "1", "1" });

        const auto launch = launchAgain();
        EXPECT_EQ (launch.exitCode, 0) << launch.errors;
        EXPECT_TRUE (eventually ([&] { return hasTheFocus(); }, 10s)) << describeTheFront();
        EXPECT_TRUE (eventually ([&] { return isInFront(); }, 10s)) << describeTheFront();
        EXPECT_EQ (currentDesktop(), desktopBefore) << "the user stays on the desktop";
        EXPECT_TRUE (liesWhole()) << describePlace();
    }
    ASSERT_NO_FATAL_FAILURE (saveScreenshot (GetParam().name + std::string ("-second-launch")));
}

INSTANTIATE_TEST_SUITE_P (DebianDesktops, PlacementOnEachDesktop, ::testing::ValuesIn (desktops),
                          [] (const auto& info) { return std::string (info.param.name); });
