// The application's tray icon in the notification areas that Debian's XEmbed tray hosts draw, each on a display
// of the test's own, with real clicks: the icon is docked as a square of usable size that shows the icon
// picture over the host's own background, a click hides the shown window and a second shows it again, the
// right button opens the menu; the icon comes back at once to a host that starts again, and to one that starts
// late. Beside them: a desktop with a window manager and no tray shows no icon anywhere, a minimised window
// comes back with one click on the icon, and the window carries the icon picture for taskbars.
#include "ChildProcess.h"
#include "LocalService.h"
#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"
#include "VirtualDisplay.h"
#include "WindowObserver.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <map>
#include <numeric>
#include <optional>
#include <sstream>
#include <memory>
#include <thread>
#include <utility>

using tessary::test::ChildProcess;
using tessary::test::eventually;
using tessary::test::hasTrayHost;
using tessary::test::LocalService;
using tessary::test::runToEnd;
using tessary::test::ScopedEnvironment;
using tessary::test::TemporaryDirectory;
using tessary::test::VirtualDisplay;
using tessary::test::WindowObserver;
using tessary::test::windowUnderPointer;
using namespace std::chrono_literals;

namespace
{
constexpr const char* windowTitle = "Tessary Brevanko ZORVA Edition";

// Smaller than this a user can neither make the picture out nor aim at it.
constexpr int smallestUsableSide = 16;

// Two ways of scaling the picture (the icon's and the image tool's) differ at 24 pixels by a mean of about 13
// steps over the opaque pixels; an icon left blank differs by about 100.
constexpr double largestPictureDifference = 24.0;

// Where the image tool's picture is at most this opaque (of 255), the icon shows the host's background.
constexpr int outsideThePicture = 8;

// How far such a pixel may be from the panel's colour, in 8-bit steps of any channel: room for the picture's
// faint edge and a panel's shading; a black corner on a grey panel is about 100 away.
constexpr int largestBackgroundDifference = 24;

// How soon a host that starts again must show the icon, from its announcement (some hosts take the tray a
// while before they announce it, and only then take icons).
constexpr auto restartLimit = 2s;

// How long a host, or a window manager, may take to start and show the icon: on a machine loaded by a whole
// test run, the LXDE panel beside an openbox that starts with it took over half a minute.
constexpr auto startLimit = 90s;

// How much later than the application a late host starts, as autostarted programs do at login.
constexpr auto lateStart = 5s;

// How many times a right click follows the click that showed the window: a race that one try seldom meets.
constexpr int menuAttempts = 20;

// How far from the pointer a menu may open, in pixels: the menu's frame and a little air.
constexpr int menuByThePointer = 16;

// The header's minimise button: a square as high as the title strip, left of the close button.
constexpr int titleStripHeight = 25;

using CommandLine = std::vector<std::string>;

struct TrayHost
{
    const char* name;
    /** The programs that make up the host, started in this order (a window manager before a panel beside
        it); the last one keeps the tray. `home` is their home and runtime folder, which takes their settings
        and any file they write. */
    std::function<std::vector<CommandLine> (const std::filesystem::path& home)> programs;
};

std::ostream& operator<< (std::ostream& stream, const TrayHost& host)
{
    return stream << host.name;
}

/** Writes `text` to `file` below `home`, making the folders it needs. */
void writeSettings (const std::filesystem::path& home, const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories ((home / file).parent_path());
    std::ofstream (home / file) << text;
}

const TrayHost trayHosts[] = {
    // GtkSocket (GTK 2) sockets in a panel, each as wide as its icon asks to be.
    { "trayer", [] (const std::filesystem::path&) -> std::vector<CommandLine> {
          return { { "trayer", "--edge", "top", "--align", "left", "--widthtype", "pixel", "--width", "120",
                     "--height", "30" } };
      } },
    // A bar drawn through XCB, whose tray gives every icon a square slot of its own size.
    { "polybar", [] (const std::filesystem::path& home) -> std::vector<CommandLine> {
          writeSettings (home, "polybar.ini", "[bar/tray]\nwidth = 400\nheight = 30\nmodules-left = label\n"
                                              "tray-position = right\ntray-maxsize = 28\noverride-redirect = true\n"
                                              "[module/label]\ntype = custom/text\ncontent = tray\n");
          return { { "polybar", "--config=" + (home / "polybar.ini").string(), "tray" } };
      } },
    // A dock-app window of 24-pixel slots, outside Window Maker.
    { "wmsystemtray", [] (const std::filesystem::path&) -> std::vector<CommandLine> {
          return { { "wmsystemtray", "--non-wmaker" } };
      } },
    // GtkSocket (GTK 3) sockets of the panel's icon size, in a tray that leaves out every icon that asks for
    // no size; the panel keeps its settings behind a message bus of its own.
    { "xfce4-panel", [] (const std::filesystem::path&) -> std::vector<CommandLine> {
          return { { "dbus-run-session", "xfce4-panel", "--disable-wm-check" } };
      } },
    // A panel beside a window manager, which takes every top-level window that it sees mapped; with settings
    // that keep its transparency (icons of 32 bits)...
    { "tint2", [] (const std::filesystem::path& home) -> std::vector<CommandLine> {
          writeSettings (home, "tint2rc", "panel_items = S\npanel_position = top left horizontal\npanel_size = 200 30\n");
          return { { "openbox" }, { "tint2", "-c", (home / "tint2rc").string() } };
      } },
    // ... and with the settings Debian installs, which ask for icons without alpha.
    { "tint2-debian", [] (const std::filesystem::path&) -> std::vector<CommandLine> {
          return { { "openbox" }, { "tint2", "-c", "/etc/xdg/tint2/tint2rc" } };
      } },
    // Window managers with a tray of their own, which place and size its icons themselves.
    { "icewm", [] (const std::filesystem::path&) -> std::vector<CommandLine> {
          return { { "icewm" } };
      } },
    { "jwm", [] (const std::filesystem::path&) -> std::vector<CommandLine> {
          return { { "jwm" } };
      } },
    { "fluxbox", [] (const std::filesystem::path&) -> std::vector<CommandLine> {
          return { { "fluxbox" } };
      } },
    // The LXDE panel with its default profile, whose themed background it paints after it has taken its icons,
    // beside LXDE's window manager, which keeps windows off it.
    { "lxpanel", [] (const std::filesystem::path&) -> std::vector<CommandLine> {
          return { { "openbox" }, { "lxpanel" } };
      } },
    // A tiling window manager whose bar (i3bar, started by it) keeps the tray, with the configuration Debian
    // installs; as the user's own, so that the first-start wizard asks nothing.
    { "i3", [] (const std::filesystem::path& home) -> std::vector<CommandLine> {
          std::filesystem::create_directories (home / ".config/i3");
          std::filesystem::copy_file ("/etc/i3/config", home / ".config/i3/config",
                                      std::filesystem::copy_options::overwrite_existing);
          return { { "i3" } };
      } },
    // A window manager whose bar has the tray, with its default rc.lua.
    { "awesome", [] (const std::filesystem::path&) -> std::vector<CommandLine> {
          return { { "awesome" } };
      } },
};

/** The host of trayHosts named `name`. */
const TrayHost& hostNamed (const std::string& name)
{
    return *std::find_if (std::begin (trayHosts), std::end (trayHosts), [&] (const auto& host) { return name == host.name; });
}

int channelOf (std::uint32_t word, int shift)
{
    return int ((word >> shift) & 0xffu);
}

/** The largest difference between the colour channels of two words. */
int colourDistance (std::uint32_t a, std::uint32_t b)
{
    int largest = 0;
    for (const int shift : { 16, 8, 0 })
        largest = std::max (largest, std::abs (channelOf (a, shift) - channelOf (b, shift)));
    return largest;
}

/** What a shown icon looks like next to the picture. */
struct Likeness
{
    double pictureDifference = 255.0; // mean, over the picture's opaque pixels
    std::uint32_t panelColour = 0;
    int backgroundPixels = 0;        // outside the picture
    int worstBackgroundDifference = 255;

    bool isGood() const
    {
        return pictureDifference < largestPictureDifference && backgroundPixels >= 4
               && worstBackgroundDifference <= largestBackgroundDifference;
    }
};

std::ostream& operator<< (std::ostream& stream, const Likeness& likeness)
{
    return stream << "mean difference from the picture " << likeness.pictureDifference << ", panel colour 0x" << std::hex
                  << (likeness.panelColour & 0xffffffu) << std::dec << ", " << likeness.backgroundPixels
                  << " pixels outside the picture, at most " << likeness.worstBackgroundDifference << " from the panel";
}

/** The colours of the ring of `width` pixels around the rectangle (x, y, side, side) in `area`, the commonest
    (the panel's colour where the icon sits) first; black alone where the ring lies outside the area. */
std::vector<std::uint32_t> coloursAround (const WindowObserver::ScreenArea& area, int x, int y, int side, int width)
{
    std::map<std::uint32_t, int> counts;

    for (int row = y - width; row < y + side + width; ++row)
        for (int column = x - width; column < x + side + width; ++column)
            if (area.contains (column, row) && (column < x || row < y || column >= x + side || row >= y + side))
                ++counts[area.at (column, row)];

    std::vector<std::pair<std::uint32_t, int>> byCount (counts.begin(), counts.end());
    std::stable_sort (byCount.begin(), byCount.end(), [] (const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::uint32_t> colours;
    for (const auto& [colour, count] : byCount)
        colours.push_back (colour);
    return colours.empty() ? std::vector<std::uint32_t> { 0xff000000u } : colours;
}

// How far a pixel of the window may be from itself after a repaint, in 8-bit steps of any channel: the framework
// draws a background picture a step apart where a repaint's smaller area meets it; a tip's text differs by about 200.
constexpr int largestRepaintDifference = 8;

/** How many pixels of two pictures of one screen area differ by more than a repaint does. */
int unlikePixels (const WindowObserver::ScreenArea& a, const WindowObserver::ScreenArea& b)
{
    if (a.pixels.size() != b.pixels.size())
        return int (std::max (a.pixels.size(), b.pixels.size()));

    return int (std::inner_product (a.pixels.begin(), a.pixels.end(), b.pixels.begin(), std::size_t { 0 }, std::plus<>(),
                                    [] (auto x, auto y) { return colourDistance (x, y) > largestRepaintDifference; }));
}

/** Stops every process group of a host for its lifetime, and lets them go on after. */
class HostHeldStill
{
public:
    explicit HostHeldStill (const std::vector<std::unique_ptr<ChildProcess>>& programs)
    {
        for (const auto& program : programs)
            groups.push_back ("-" + std::to_string (program->getProcessId()));

        signal ("-STOP");
    }

    ~HostHeldStill() { signal ("-CONT"); }

    HostHeldStill (const HostHeldStill&) = delete;
    HostHeldStill& operator= (const HostHeldStill&) = delete;

private:
    std::vector<std::string> groups;

    void signal (const std::string& which) const
    {
        for (const auto& group : groups)
            runToEnd ("kill", { which, "--", group });
    }
};

/** A host that the test holds still (see HostHeldStill) from before the pointer moves to the icon until the click
    is made, because it moves its icons under a resting pointer. */
struct HostHeldForClicks
{
    const char* name;
    bool onceRestarted; // held only after it has ended and started again
};

// Every other host, and every window manager, is clicked as it runs: a program stopped while it holds the display
// to itself (a window manager does, as it frames a window) would stall the test's own requests. A restarted Xfce
// panel moves its tray when a plugin that starts late comes, after the icon is shown: a click made between the
// pointer's arrival and the button landed on the bare panel.
const HostHeldForClicks hostsHeldForClicks[] = {
    { "xfce4-panel", true },
};

bool isHeldForClicks (const std::string& hostName, bool restarted)
{
    return std::any_of (std::begin (hostsHeldForClicks), std::end (hostsHeldForClicks), [&] (const auto& held)
                        { return hostName == held.name && (restarted || ! held.onceRestarted); });
}

/** A session on a display of the test's own: the host's programs, the local service, the application. */
class TraySession : public ::testing::Test
{
protected:
    TemporaryDirectory root;
    std::unique_ptr<VirtualDisplay> display = std::make_unique<VirtualDisplay>();
    ScopedEnvironment useTheDisplay { "DISPLAY", display->getName() };
    WindowObserver observer { display->getName() };
    std::vector<CommandLine> hostPrograms;
    std::vector<std::unique_ptr<ChildProcess>> host;
    LocalService service;
    ScopedEnvironment dataRoot { "TESSARY_DATA_ROOT", (root.path() / "data").string() };
    std::unique_ptr<ChildProcess> application;
    std::chrono::steady_clock::time_point applicationStarted;
    std::pair<int, int> pointer; // where pointAt last moved the pointer
    bool hostRestarted = false; // the tray's program has ended and started again

    void SetUp() override { service.useForThisProcess(); }

    void TearDown() override
    {
        application = nullptr;

        while (! host.empty())
            endTheLastProgram();
    }

    /** Starts `programs` as the host, each in a process group of its own (a host may start helpers of its
        own: a message bus, a settings service), which ends whole. */
    void startPrograms (const std::vector<CommandLine>& programs)
    {
        // The host's home is also its runtime folder, which takes its sockets and logs: it is the user's alone.
        const auto home = root.path() / "host";
        std::filesystem::create_directories (home);
        std::filesystem::permissions (home, std::filesystem::perms::owner_all);

        for (auto words : programs)
        {
            words.insert (words.begin(), { "-c", "HOME=\"$0\" XDG_RUNTIME_DIR=\"$0\" exec setsid \"$@\" >/dev/null",
                                           home.string() });
            host.push_back (std::make_unique<ChildProcess> ("sh", words));
        }
    }

    void endTheLastProgram()
    {
        runToEnd ("kill", { "-KILL", "--", "-" + std::to_string (host.back()->getProcessId()) });
        host.pop_back();
    }

    void startTheHost (const std::vector<CommandLine>& programs)
    {
        hostPrograms = programs;
        startPrograms (programs);
        ASSERT_TRUE (eventually ([&] { return hasTrayHost (display->getName()); }, startLimit))
            << "the host takes no tray; its programs printed:\n" << hostErrors();
    }

    /** What the host's programs have printed to their standard error, which names a font or library missing. */
    std::string hostErrors() const
    {
        std::string printed;
        for (const auto& program : host)
            printed += program->errors();
        return printed;
    }

    void startTheWindowManager (const CommandLine& program)
    {
        startPrograms ({ program });
        ASSERT_TRUE (eventually ([&] { return ! observer.wordsOf (observer.getRoot(), "_NET_SUPPORTING_WM_CHECK").empty(); }, startLimit))
            << "no window manager";
        // The application's window waits on the window manager from its first request: under load a window manager
        // can take a minute from its announcement to acting on requests.
        ASSERT_TRUE (observer.aWindowManagerTakesWindows (60s))
            << "the window manager takes no window; it printed:\n" << hostErrors();
    }

    void startTheApplication()
    {
        applicationStarted = std::chrono::steady_clock::now();
        application = std::make_unique<ChildProcess> (TESSARY_APPLICATION, std::vector<std::string> {});
        ASSERT_TRUE (eventually ([&] { return mainWindowIsShown(); }, 60s))
            << "no main window; the application's windows: " << describe (allApplicationWindows(), "at-the-start")
            << "\n  what it printed to its standard error: " << application->errors()
            << "\n  what the window manager or host printed: " << hostErrors();
    }

    /** The application's windows, as another client sees them. One walk of the display's windows, in this
        process: a host's busy start makes every request slow. */
    std::vector<std::pair<unsigned long, WindowObserver::State>> applicationWindows() const
    {
        std::vector<std::pair<unsigned long, WindowObserver::State>> windows;
        for (const auto window : observer.windowsWith ("_NET_WM_PID", application->getProcessId()))
            windows.emplace_back (window, observer.stateOf (window));
        return windows;
    }

    /** The main window as it is now, or none while it is being made: it is made anew when it turns opaque at
        the first change of screen, so its id is never kept for long. */
    unsigned long mainWindow() const
    {
        for (const auto& [window, state] : applicationWindows())
            if (state.width > 100 && ! state.overrideRedirect && observer.nameOf (window) == windowTitle)
                return window;
        return 0;
    }

    bool mainWindowIsShown() const { return observer.stateOf (mainWindow()).viewable; }

    /** Whether `window` of the application is the icon's: a small one named after the application. The main
        window has that name too and is large; menus and tooltips have names of their own. */
    bool isIconWindow (unsigned long window, const WindowObserver::State& state) const
    {
        return state.width <= 100 && state.height <= 100 && observer.nameOf (window) == windowTitle;
    }

    /** The icon's windows, shown or not. Without a host, or with none yet, there may be none. */
    std::vector<unsigned long> iconWindows() const
    {
        std::vector<unsigned long> found;

        for (const auto& [window, state] : applicationWindows())
            if (isIconWindow (window, state))
                found.push_back (window);

        return found;
    }

    /** The icon's window once a host has docked and shown it, else 0. */
    unsigned long shownIcon() const
    {
        for (const auto window : iconWindows())
            if (const auto state = observer.stateOf (window); state.viewable && ! state.parentIsRoot)
                return window;
        return 0;
    }

    /** The application's windows, shown or not. */
    std::vector<unsigned long> allApplicationWindows() const
    {
        std::vector<unsigned long> windows;
        for (const auto& entry : applicationWindows())
            windows.push_back (entry.first);
        return windows;
    }

    /** What `windows` are, each with its picture saved as a screenshot named after `what` and the window. */
    std::string describe (const std::vector<unsigned long>& windows, const std::string& what) const
    {
        std::ostringstream description;

        for (const auto window : windows)
        {
            const auto state = observer.stateOf (window);
            const auto [x, y] = observer.screenPositionOf (window);
            const auto name = what + "-" + std::to_string (window);
            saveScreenshot (name, window);
            description << "\n  window " << window << " \"" << observer.nameOf (window) << "\", " << state.width << " x "
                        << state.height << " at " << x << ", " << y << (state.viewable ? ", shown" : ", not shown")
                        << (state.overrideRedirect ? ", override-redirect" : "")
                        << (state.parentIsRoot ? "" : ", inside another window") << ", picture in tray-" << sessionName()
                        << "-" << name << ".png";
        }

        return description.str();
    }

    /** Whether a window of the icon is on the screen anywhere: in a host, at the root or framed by a window
        manager as a window of its own. */
    bool anIconWindowIsShown() const
    {
        const auto icons = iconWindows();
        return std::any_of (icons.begin(), icons.end(), [this] (auto window) { return observer.stateOf (window).viewable; });
    }

    /** The application's menus and tooltips that are on the screen: the windows besides the icon's that no
        window manager frames. */
    std::vector<unsigned long> otherShownWindows() const
    {
        std::vector<unsigned long> found;

        for (const auto& [window, state] : applicationWindows())
            if (state.overrideRedirect && state.viewable && ! isIconWindow (window, state))
                found.push_back (window);

        return found;
    }

    /** Whether `window` shows a tip: a frame of one colour round text that stands out from the background. A
        window is mapped before it is drawn, and shows what lay beneath it until then. */
    bool isDrawnAsATip (unsigned long window) const
    {
        const auto state = observer.stateOf (window);
        const auto pixels = observer.pixelsOf (window);

        if (state.width < 8 || state.height < 8 || pixels.size() != std::size_t (state.width * state.height))
            return false;

        const auto at = [&] (int x, int y) { return pixels[std::size_t (y * state.width + x)]; };
        const auto frame = at (0, 0);

        for (int x = 0; x < state.width; ++x)
            if (at (x, 0) != frame || at (x, state.height - 1) != frame)
                return false;

        for (int y = 0; y < state.height; ++y)
            if (at (0, y) != frame || at (state.width - 1, y) != frame)
                return false;

        const auto background = at (1, 1);
        for (int y = 1; y < state.height - 1; ++y)
            for (int x = 1; x < state.width - 1; ++x)
                if (colourDistance (at (x, y), background) > 96)
                    return true;

        return false;
    }

    /** Waits for the icon to be shown, square and usable, drawing the picture over the host's background. */
    void expectAWellDrawnIcon (unsigned long& icon, const std::string& screenshot)
    {
        Likeness likeness;
        int side = 0;

        const bool good = eventually ([&]
        {
            icon = shownIcon();
            const auto state = observer.stateOf (icon);
            side = state.width;

            if (icon == 0 || side < smallestUsableSide || state.height != side)
                return false;

            likeness = lookAt (icon, side);
            return likeness.isGood();
        }, startLimit);

        EXPECT_TRUE (good) << "the icon, " << side << " pixels wide: " << likeness;
        std::cout << sessionName() << ": icon of " << side << " x " << side << ", " << likeness << std::endl;

        if (icon != 0)
            saveScreenshot (screenshot, icon);
    }

    /** Compares what the screen shows of `icon` with the picture scaled to `side` by an image tool. */
    Likeness lookAt (unsigned long icon, int side) const
    {
        Likeness likeness;
        const auto [x, y] = observer.screenPositionOf (icon);
        const auto area = observer.screenArea (x - 4, y - 4, side + 8, side + 8);
        const auto picture = pictureAt (side);

        if (! picture.isValid() || ! area.contains (x, y) || ! area.contains (x + side - 1, y + side - 1))
            return likeness;

        likeness.panelColour = coloursAround (area, x, y, side, 4).front();
        const auto besideTheIcon = coloursAround (area, x, y, side, 1);
        likeness.worstBackgroundDifference = 0;
        double total = 0.0;
        int opaque = 0;

        for (int row = 0; row < side; ++row)
        {
            for (int column = 0; column < side; ++column)
            {
                const auto expected = picture.getPixelAt (column, row);
                const auto seen = area.at (x + column, y + row);

                if (expected.getAlpha() == 255)
                {
                    total += std::abs (channelOf (seen, 16) - expected.getRed()) + std::abs (channelOf (seen, 8) - expected.getGreen())
                             + std::abs (channelOf (seen, 0) - expected.getBlue());
                    opaque += 3;
                }
                else if (expected.getAlpha() <= outsideThePicture)
                {
                    // The panel as it shows around the icon, or right beside it where a host draws a frame of
                    // another colour round each icon.
                    int difference = colourDistance (seen, likeness.panelColour);
                    for (const auto colour : besideTheIcon)
                        difference = std::min (difference, colourDistance (seen, colour));

                    ++likeness.backgroundPixels;
                    likeness.worstBackgroundDifference = std::max (likeness.worstBackgroundDifference, difference);
                }
            }
        }

        likeness.pictureDifference = opaque > 0 ? total / opaque : 255.0;
        return likeness;
    }

    /** The icon picture scaled to `side` pixels square by an image tool of its own. */
    juce::Image pictureAt (int side) const
    {
        const auto png = (root.path() / ("picture-" + std::to_string (side) + ".png")).string();

        if (! std::filesystem::exists (png))
        {
            const auto size = std::to_string (side) + "x" + std::to_string (side) + "!";
            if (runToEnd ("convert", { TESSARY_TRAY_ICON, "-resize", size, png }).exitCode != 0)
                return {};
        }

        return juce::ImageFileFormat::loadFrom (juce::File (png));
    }

    /** Saves the part of the screen around `window` (the host's tray with it), four times enlarged, into the
        test's working folder in the build folder. */
    void saveScreenshot (const std::string& name, unsigned long window) const
    {
        const auto state = observer.stateOf (window);
        const auto [x, y] = observer.screenPositionOf (window);
        saveScreenArea (name, observer.screenArea (x - 96, y - 16, state.width + 192, state.height + 32));
    }

    /** Saves `area`, four times enlarged, into the test's working folder in the build folder. */
    void saveScreenArea (const std::string& name, const WindowObserver::ScreenArea& area) const
    {
        constexpr int scale = 4;
        juce::Image image (juce::Image::RGB, std::max (1, area.width * scale), std::max (1, area.height * scale), false);

        for (int row = 0; row < area.height * scale; ++row)
            for (int column = 0; column < area.width * scale; ++column)
                image.setPixelAt (column, row, juce::Colour (area.pixels[std::size_t ((row / scale) * area.width + column / scale)]));

        const juce::File file ((std::filesystem::current_path() / ("tray-" + sessionName() + "-" + name + ".png")).string());
        file.deleteFile();
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk()) << file.getFullPathName();
        juce::PNGImageFormat().writeImageToStream (image, stream);
    }

    /** Moves the pointer to the point of `window` that lies `across` its width and `down` its height, and waits
        until it is over `window` itself (not over a window that covers it) and the window has stayed where it
        was at the try before. The point is found again at each try: a host may move its icons while it lays out
        its panel (a restarted one, in several passes), and a click made meanwhile lands on the bare panel. */
    void pointAt (unsigned long window, double across = 0.5, double down = 0.5)
    {
        const auto id = std::to_string (window);
        std::string under;
        std::pair<int, int> previous { -1, -1 };

        ASSERT_TRUE (eventually ([&]
        {
            const auto state = observer.stateOf (window);
            const auto [x, y] = observer.screenPositionOf (window);
            const auto before = std::exchange (previous, std::pair { x, y });
            pointer = { x + int (state.width * across), y + int (state.height * down) };
            runToEnd ("xdotool", { "mousemove", std::to_string (pointer.first), std::to_string (pointer.second) });
            under = windowUnderPointer (display->getName());
            return under == id && before == previous;
        }, 10s)) << "the pointer does not reach the window " << id << " at " << pointer.first << ", " << pointer.second
                 << ": it is over " << (under.empty() ? std::string ("the root window") : under);
    }

    /** Clicks the middle of `window` with `button` as a user does; a host that moves its icons under a resting
        pointer (see hostsHeldForClicks) is held still meanwhile, so that it cannot move the icon away. */
    void click (unsigned long window, int button = 1)
    {
        std::optional<HostHeldStill> heldStill;

        if (isHeldForClicks (hostName(), hostRestarted))
            heldStill.emplace (host);

        ASSERT_NO_FATAL_FAILURE (pointAt (window));
        ASSERT_EQ (runToEnd ("xdotool", { "click", std::to_string (button) }).exitCode, 0);
    }

    /** Rests the pointer on `icon` and waits for the tooltip to be drawn, which it returns in `tooltip`. */
    void restOn (unsigned long icon, unsigned long& tooltip)
    {
        ASSERT_NO_FATAL_FAILURE (pointAt (icon));
        std::vector<unsigned long> shown;
        ASSERT_TRUE (eventually ([&] { return (shown = otherShownWindows()).size() == 1 && isDrawnAsATip (shown.front()); }, 20s))
            << "a tooltip";
        tooltip = shown.front();
    }

    /** Right-clicks `icon` and waits for the menu, which it returns in `menu`. */
    void openTheMenu (unsigned long icon, unsigned long& menu)
    {
        ASSERT_NO_FATAL_FAILURE (click (icon, 3));
        std::vector<unsigned long> shown;
        ASSERT_TRUE (eventually ([&] { return (shown = otherShownWindows()).size() == 1 && observer.stateOf (shown.front()).height >= 40; }, 20s))
            << "a menu";
        menu = shown.front();
    }

    /** Clicks the menu's first item, "Show / Hide", and waits until the menu has gone. */
    void chooseShowHide (unsigned long menu)
    {
        ASSERT_NO_FATAL_FAILURE (pointAt (menu, 0.5, 0.25));
        // The framework's menu takes no click in the first quarter second after it opens, as a user hardly
        // clicks so soon: a click that leaves it open is made again.
        ASSERT_TRUE (eventually ([&]
        {
            runToEnd ("xdotool", { "click", "1" });
            return eventually ([&] { return otherShownWindows().empty(); }, 1s);
        }, 20s)) << "the menu stays open";
    }

    /** Drags the application's window off the icon where it lies over it, as a user does. A window manager that
        starts after the window was placed, or starts again, frames the window where it stood; i3 keeps a floating
        window above its bar, so a window placed before the bar came (in the screen's corner, where the bar's tray
        is) covers the icon. */
    void moveTheWindowOffTheIcon()
    {
        // Room for a title bar that a window manager adds above the window.
        constexpr int frameAbove = 40;
        const auto covers = [&] (unsigned long window, unsigned long icon)
        {
            const auto state = observer.stateOf (window);
            const auto [x, y] = observer.screenPositionOf (window);
            const auto [iconX, iconY] = observer.screenPositionOf (icon);
            return state.viewable && iconX + 1 >= x && iconX < x + state.width && iconY + 1 >= y - frameAbove
                   && iconY < y + state.height;
        };

        unsigned long icon = 0;
        ASSERT_TRUE (eventually ([&] { return (icon = shownIcon()) != 0; }, startLimit)) << "no icon is shown";
        const auto window = mainWindow();

        if (window == 0 || ! covers (window, icon))
            return;

        ASSERT_TRUE (eventually ([&]
        {
            runToEnd ("xdotool", { "windowmove", std::to_string (window), "0", "0" });
            return ! covers (window, icon);
        }, 20s)) << "the window stays over the icon";
    }

    /** A click hides the shown window, a second one shows it again. */
    void expectClicksToHideAndShow (unsigned long icon)
    {
        ASSERT_TRUE (mainWindowIsShown());
        ASSERT_NO_FATAL_FAILURE (click (icon));
        ASSERT_TRUE (eventually ([&] { return ! mainWindowIsShown(); }, 20s)) << "hidden by the first click";
        ASSERT_NO_FATAL_FAILURE (click (icon));
        ASSERT_TRUE (eventually ([&] { return mainWindowIsShown(); }, 20s)) << "shown by the second click";
    }

    /** Clicks the header's minimise button until the window is minimised: the header has no button until the
        first screen is drawn, and the window is made anew at the first change of screen. */
    void minimiseWithTheHeadersButton() const
    {
        ASSERT_TRUE (eventually ([&]
        {
            const auto main = mainWindow();
            const auto state = observer.stateOf (main);

            // While the window is made anew there is none for a moment: that is not a minimise.
            if (main == 0)
                return false;

            if (! state.viewable)
                return true;

            const auto [x, y] = observer.screenPositionOf (main);
            runToEnd ("xdotool", { "mousemove", std::to_string (x + state.width - titleStripHeight - titleStripHeight / 2),
                                   std::to_string (y + titleStripHeight / 2), "click", "1" });
            return eventually ([&] { return ! mainWindowIsShown(); }, 2s);
        }, 60s)) << "not minimised";
    }

    void quit()
    {
        runToEnd ("kill", { "-INT", std::to_string (application->getProcessId()) });
        auto ended = std::async (std::launch::async, [this] { return application->wait(); });
        ASSERT_EQ (ended.wait_for (60s), std::future_status::ready) << "the application does not quit";
        EXPECT_EQ (ended.get().exitCode, 0);
    }

    virtual std::string sessionName() const { return "session"; }

    /** The name of the host that keeps the tray, as hostsHeldForClicks names it; empty where none does. */
    virtual std::string hostName() const { return {}; }
};

class TrayIconInAHost : public TraySession, public ::testing::WithParamInterface<TrayHost>
{
protected:
    std::string sessionName() const override { return GetParam().name; }
    std::string hostName() const override { return GetParam().name; }

    std::vector<CommandLine> programs() const { return GetParam().programs (root.path() / "host"); }
};

/** The menu in a host whose tray a user clicks often: a panel beside a stacking window manager, and a tiling
    window manager's bar. */
class TrayMenuInAHost : public TrayIconInAHost
{
protected:
    /** How many menus of the application show now. */
    std::size_t shownMenus() const
    {
        const auto shown = otherShownWindows();
        return (std::size_t) std::count_if (shown.begin(), shown.end(), [this] (auto window) { return observer.stateOf (window).height >= 40; });
    }

    /** Starts the host and the application, and waits for the icon, which no window covers. */
    void startWithTheIcon (unsigned long& icon)
    {
        ASSERT_NO_FATAL_FAILURE (startTheHost (programs()));
        ASSERT_NO_FATAL_FAILURE (startTheApplication());
        ASSERT_NO_FATAL_FAILURE (moveTheWindowOffTheIcon());
        ASSERT_TRUE (eventually ([&] { return (icon = shownIcon()) != 0; }, startLimit)) << "no icon";
    }

    /** Waits until no menu shows; false if it does not come to that, or if two menus showed at once meanwhile. */
    bool menusGoAndNeverTwoShow()
    {
        std::size_t most = 0;
        const bool gone = eventually ([&]
        {
            const auto shown = shownMenus();
            most = std::max (most, shown);
            return shown == 0;
        }, 20s);
        return gone && most < 2;
    }
};

struct Language
{
    const char* name;
    const char* locale; // the value of LANG that selects it
};

std::ostream& operator<< (std::ostream& stream, const Language& language)
{
    return stream << language.name;
}

const Language languages[] = { { "english", "en_US.UTF-8" }, { "japanese", "ja_JP.UTF-8" } };

/** A session in a language of the application's, which follows the locale at its first start. */
class TrayInALanguage : public TraySession, public ::testing::WithParamInterface<Language>
{
protected:
    // The variables that would win over LANG are unset.
    ScopedEnvironment noLcAll { "LC_ALL", std::nullopt };
    ScopedEnvironment noLcMessages { "LC_MESSAGES", std::nullopt };
    ScopedEnvironment noLcCtype { "LC_CTYPE", std::nullopt };
    ScopedEnvironment noLanguage { "LANGUAGE", std::nullopt };
    ScopedEnvironment lang { "LANG", GetParam().locale };

    std::string sessionName() const override { return std::string ("lxpanel-") + GetParam().name; }

    /** Moves the pointer onto the bare desktop, off every window of the application. */
    void movePointerOffTheWindows()
    {
        runToEnd ("xdotool", { "mousemove", "10", "10" });
        ASSERT_TRUE (eventually ([&] { return windowUnderPointer (display->getName()).empty(); }, 10s))
            << "a window lies under the pointer at the desktop's top-left corner";
    }

    /** Moves the main window, with the window manager's consent, so that its top-left corner is at (`x`, `y`). */
    void moveTheWindow (int x, int y)
    {
        const auto main = mainWindow();
        runToEnd ("xdotool", { "windowmove", std::to_string (main), std::to_string (x), std::to_string (y) });
        ASSERT_TRUE (eventually ([&] { return observer.screenPositionOf (main) == std::pair { x, y }; }, 20s))
            << "the window manager keeps the window from " << x << ", " << y;
    }
};
} // namespace

TEST_P (TrayIconInAHost, IsASquareOfThePictureThatHidesAndShowsTheWindowAndComesBackWithTheHost)
{
    ASSERT_NO_FATAL_FAILURE (startTheHost (programs()));
    ASSERT_NO_FATAL_FAILURE (startTheApplication());

    unsigned long icon = 0;
    ASSERT_NO_FATAL_FAILURE (expectAWellDrawnIcon (icon, "docked"));
    ASSERT_NE (icon, 0u);
    ASSERT_NO_FATAL_FAILURE (expectClicksToHideAndShow (icon));

    // The pointer resting on the icon shows the tooltip, which goes when the pointer leaves.
    runToEnd ("xdotool", { "mousemove", "640", "400" });
    unsigned long tooltip = 0;
    EXPECT_NO_FATAL_FAILURE (restOn (icon, tooltip));
    if (tooltip != 0)
        saveScreenshot ("tooltip", tooltip);
    runToEnd ("xdotool", { "mousemove", "640", "400" });
    EXPECT_TRUE (eventually ([&] { return otherShownWindows().empty(); }, 20s)) << "the tooltip goes";

    // The right button opens the menu by the pointer, while another window has the focus as well; its first
    // item hides the window, as a click does.
    ASSERT_EQ (runToEnd ("xdotool", { "windowfocus", "--sync", std::to_string (observer.getRoot()) }).exitCode, 0);
    unsigned long menu = 0;
    ASSERT_NO_FATAL_FAILURE (openTheMenu (icon, menu));
    saveScreenshot ("menu", menu);
    const auto [pointerX, pointerY] = pointer;
    const auto menuState = observer.stateOf (menu);
    const auto [menuX, menuY] = observer.screenPositionOf (menu);
    EXPECT_LE (std::max ({ menuX - pointerX, 0, pointerX - (menuX + menuState.width) })
                   + std::max ({ menuY - pointerY, 0, pointerY - (menuY + menuState.height) }),
               menuByThePointer)
        << "by the pointer";
    ASSERT_NO_FATAL_FAILURE (chooseShowHide (menu));
    ASSERT_TRUE (eventually ([&] { return ! mainWindowIsShown(); }, 20s)) << "hidden by the menu";
    ASSERT_NO_FATAL_FAILURE (click (icon));
    ASSERT_TRUE (eventually ([&] { return mainWindowIsShown(); }, 20s)) << "shown again";

    // The host ends: nothing of the icon stays on the screen. It starts again: the icon is back at once.
    endTheLastProgram();
    ASSERT_TRUE (eventually ([&] { return ! hasTrayHost (display->getName()); }, 20s)) << "the host ended";
    // The host's end puts the icon's window back at the root, where it is shown: taken off the screen at once.
    EXPECT_TRUE (eventually ([&] { return ! anIconWindowIsShown(); }, 20s)) << "a stray icon window";

    observer.takeTrayAnnouncements();
    hostRestarted = true;
    startPrograms ({ hostPrograms.back() });
    ASSERT_TRUE (eventually ([&] { return observer.takeTrayAnnouncements() > 0; }, 30s))
        << "the host takes no tray; its programs printed:\n" << hostErrors();
    const auto hostIsBack = std::chrono::steady_clock::now();
    const auto sinceTheHostIsBack = [&] { return std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - hostIsBack); };
    std::optional<std::chrono::milliseconds> asked;
    ASSERT_TRUE (eventually ([&]
    {
        if (! asked.has_value() && ! iconWindows().empty())
            asked = sinceTheHostIsBack();
        return shownIcon() != 0;
    }, 30s)) << "the icon is back";
    const auto shown = sinceTheHostIsBack();
    std::cout << GetParam().name << ": the icon asks the host to take it " << asked.value_or (shown).count()
              << " ms after the host announced itself, and the host shows it after " << shown.count() << " ms" << std::endl;

    EXPECT_LE (shown, restartLimit) << "shown late";

    ASSERT_NO_FATAL_FAILURE (moveTheWindowOffTheIcon());
    ASSERT_NO_FATAL_FAILURE (expectAWellDrawnIcon (icon, "restarted"));
    ASSERT_NO_FATAL_FAILURE (expectClicksToHideAndShow (icon));
    quit();
}

TEST_P (TrayIconInAHost, ComesToAHostThatStartsLate)
{
    ASSERT_NO_FATAL_FAILURE (startTheApplication());
    EXPECT_FALSE (anIconWindowIsShown()) << "no window of the icon shown while there is no host";

    std::this_thread::sleep_until (applicationStarted + lateStart);
    ASSERT_NO_FATAL_FAILURE (startTheHost (programs()));

    ASSERT_NO_FATAL_FAILURE (moveTheWindowOffTheIcon());
    unsigned long icon = 0;
    ASSERT_NO_FATAL_FAILURE (expectAWellDrawnIcon (icon, "late"));
    ASSERT_NE (icon, 0u);
    ASSERT_NO_FATAL_FAILURE (expectClicksToHideAndShow (icon));
    quit();
}

TEST_P (TrayIconInAHost, ARightClickSoonAfterAClickShowedTheWindowOpensTheMenu)
{
    ASSERT_NO_FATAL_FAILURE (startTheHost (programs()));
    ASSERT_NO_FATAL_FAILURE (startTheApplication());
    unsigned long icon = 0;
    ASSERT_TRUE (eventually ([&] { return (icon = shownIcon()) != 0; }, startLimit)) << "no icon";
    ASSERT_NO_FATAL_FAILURE (click (icon));
    ASSERT_TRUE (eventually ([&] { return ! mainWindowIsShown(); }, 20s)) << "hidden by the first click";

    for (int attempt = 1; attempt <= menuAttempts; ++attempt)
    {
        SCOPED_TRACE ("attempt " + std::to_string (attempt));
        ASSERT_NO_FATAL_FAILURE (click (icon));
        ASSERT_TRUE (eventually ([&] { return mainWindowIsShown(); }, 20s)) << "shown by the click";
        unsigned long menu = 0;
        ASSERT_NO_FATAL_FAILURE (openTheMenu (icon, menu));
        ASSERT_NO_FATAL_FAILURE (chooseShowHide (menu));
        ASSERT_TRUE (eventually ([&] { return ! mainWindowIsShown(); }, 20s)) << "hidden by the menu";
    }

    quit();
}

INSTANTIATE_TEST_SUITE_P (DebianTrayHosts, TrayIconInAHost, ::testing::ValuesIn (trayHosts),
                          [] (const auto& info) {
                              std::string name = info.param.name;
                              std::replace (name.begin(), name.end(), '-', '_');
                              return name;
                          });

TEST_P (TrayMenuInAHost, ShowsOneMenuAtATimeThatEscapeAndAClickElsewhereClose)
{
    unsigned long icon = 0;
    ASSERT_NO_FATAL_FAILURE (startWithTheIcon (icon));

    // The first menu after the start closes with Escape.
    unsigned long menu = 0;
    ASSERT_NO_FATAL_FAILURE (openTheMenu (icon, menu));
    ASSERT_EQ (runToEnd ("xdotool", { "key", "Escape" }).exitCode, 0);
    EXPECT_TRUE (menusGoAndNeverTwoShow()) << "Escape leaves the menu open";

    // A right click on the icon while the menu is open closes it, and opens no other.
    ASSERT_NO_FATAL_FAILURE (openTheMenu (icon, menu));
    ASSERT_NO_FATAL_FAILURE (click (icon, 3));
    ASSERT_TRUE (menusGoAndNeverTwoShow()) << "the second right click leaves a menu open, or opens a second";

    // A click elsewhere, on an empty part of the window, closes it.
    ASSERT_NO_FATAL_FAILURE (openTheMenu (icon, menu));
    const auto [windowX, windowY] = observer.screenPositionOf (mainWindow());
    ASSERT_EQ (runToEnd ("xdotool", { "mousemove", std::to_string (windowX + 360), std::to_string (windowY + 420), "click", "1" }).exitCode, 0);
    EXPECT_TRUE (menusGoAndNeverTwoShow()) << "a click elsewhere leaves the menu open";

    quit();
}

TEST_P (TrayMenuInAHost, TakesAClickOnAnItemAsSoonAsTheMenuShows)
{
    unsigned long icon = 0;
    ASSERT_NO_FATAL_FAILURE (startWithTheIcon (icon));

    // "Show / Hide" clicked once, as soon as the menu shows: the menu closes and the window hides.
    unsigned long menu = 0;
    ASSERT_NO_FATAL_FAILURE (openTheMenu (icon, menu));
    const auto state = observer.stateOf (menu);
    const auto [x, y] = observer.screenPositionOf (menu);
    ASSERT_EQ (runToEnd ("xdotool", { "mousemove", std::to_string (x + state.width / 2), std::to_string (y + state.height / 4),
                                      "click", "1" }).exitCode, 0);
    EXPECT_TRUE (menusGoAndNeverTwoShow()) << "the click was lost: the menu stays";
    EXPECT_TRUE (eventually ([&] { return ! mainWindowIsShown(); }, 20s)) << "the click did not hide the window";

    quit();
}

INSTANTIATE_TEST_SUITE_P (ClickedTrays, TrayMenuInAHost, ::testing::Values (hostNamed ("tint2"), hostNamed ("i3")),
                          [] (const auto& info) { return std::string (info.param.name) == "tint2" ? "tint2" : "i3"; });

TEST_P (TrayInALanguage, TheTooltipLeavesNoTraceOnTheWindowBelowIt)
{
    // The LXDE panel along the bottom of the screen, beside a window manager: the tip shows above the icon.
    ASSERT_NO_FATAL_FAILURE (startTheHost ({ { "openbox" }, { "lxpanel" } }));
    ASSERT_NO_FATAL_FAILURE (startTheApplication());
    unsigned long icon = 0;
    ASSERT_TRUE (eventually ([&] { return (icon = shownIcon()) != 0; }, startLimit)) << "no icon";

    // Where the tip shows; then the window's bottom edge is moved across the tip's middle, the tip within the
    // window's width.
    ASSERT_NO_FATAL_FAILURE (movePointerOffTheWindows());
    unsigned long tooltip = 0;
    ASSERT_NO_FATAL_FAILURE (restOn (icon, tooltip));
    const auto tip = observer.stateOf (tooltip);
    const auto [tipX, tipY] = observer.screenPositionOf (tooltip);
    ASSERT_NO_FATAL_FAILURE (movePointerOffTheWindows());
    ASSERT_TRUE (eventually ([&] { return otherShownWindows().empty(); }, 20s)) << "the tooltip goes";

    const auto window = observer.stateOf (mainWindow());
    ASSERT_GE (window.width, tip.width);
    const int windowBottom = tipY + tip.height / 2;
    ASSERT_NO_FATAL_FAILURE (moveTheWindow (std::max (0, tipX + tip.width - window.width), windowBottom - window.height));

    // The window's part that the tip covers, as the window draws it.
    const auto covered = [&] { return observer.screenArea (tipX, tipY, tip.width, windowBottom - tipY); };
    WindowObserver::ScreenArea before;
    ASSERT_TRUE (eventually ([&] { return (before = covered()).pixels == covered().pixels; }, 20s)) << "the window settles";

    ASSERT_NO_FATAL_FAILURE (restOn (icon, tooltip));
    saveScreenshot ("tooltip-over-the-window", tooltip);
    ASSERT_NO_FATAL_FAILURE (movePointerOffTheWindows());
    ASSERT_TRUE (eventually ([&] { return otherShownWindows().empty(); }, 20s)) << "the tooltip goes";

    WindowObserver::ScreenArea after;
    const auto tracePixels = [&] { return unlikePixels ((after = covered()), before); };
    const bool repainted = eventually ([&] { return tracePixels() == 0; }, 20s);
    EXPECT_TRUE (repainted) << tracePixels() << " of " << before.pixels.size()
                            << " pixels where the tip lay still differ from the window's own";
    if (! repainted)
    {
        saveScreenArea ("window-before-the-tip", before);
        saveScreenArea ("window-after-the-tip", after);
    }

    // The menu, in this language too.
    unsigned long menu = 0;
    ASSERT_NO_FATAL_FAILURE (openTheMenu (icon, menu));
    saveScreenshot ("menu", menu);
    ASSERT_NO_FATAL_FAILURE (chooseShowHide (menu));
    ASSERT_TRUE (eventually ([&] { return ! mainWindowIsShown(); }, 20s)) << "hidden by the menu";
    quit();
}

INSTANTIATE_TEST_SUITE_P (Languages, TrayInALanguage, ::testing::ValuesIn (languages),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (TraySession, WithAWindowManagerAndNoTrayNothingOfTheIconIsOnTheScreen)
{
    ASSERT_NO_FATAL_FAILURE (startTheWindowManager ({ "openbox" }));
    ASSERT_NO_FATAL_FAILURE (startTheApplication());

    // The header's minimise button: the window goes, and no window of the icon is anywhere.
    ASSERT_NO_FATAL_FAILURE (minimiseWithTheHeadersButton());

    std::vector<unsigned long> shown;
    for (const auto& [window, state] : applicationWindows())
        if (state.viewable)
            shown.push_back (window);
    EXPECT_TRUE (shown.empty()) << "no window of the application is on the screen: " << describe (shown, "shown");
    quit();
}

TEST_F (TraySession, AMinimisedWindowComesBackWithOneClickOnTheIcon)
{
    ASSERT_NO_FATAL_FAILURE (startTheHost ({ { "icewm" } }));
    ASSERT_NO_FATAL_FAILURE (startTheApplication());
    unsigned long icon = 0;
    ASSERT_TRUE (eventually ([&] { return (icon = shownIcon()) != 0; }, startLimit)) << "no icon";

    ASSERT_NO_FATAL_FAILURE (minimiseWithTheHeadersButton());

    ASSERT_NO_FATAL_FAILURE (click (icon));
    ASSERT_TRUE (eventually ([&] { return mainWindowIsShown(); }, 20s)) << "shown by one click";

    // Raised as well: nothing covers its middle.
    EXPECT_NO_FATAL_FAILURE (pointAt (mainWindow()));
    quit();
}

TEST_F (TraySession, TheWindowCarriesTheIconPicture)
{
    ASSERT_NO_FATAL_FAILURE (startTheApplication());
    std::vector<long> words;
    ASSERT_TRUE (eventually ([&] { return (words = observer.wordsOf (mainWindow(), "_NET_WM_ICON")).size() > 2; }, 20s))
        << "no _NET_WM_ICON";

    // Width, height, then one ARGB word (colours not premultiplied) per pixel, row by row.
    const int width = int (words[0]), height = int (words[1]);
    ASSERT_EQ (words.size(), std::size_t (2 + width * height));
    const auto raw = (root.path() / "picture.rgba").string();
    ASSERT_EQ (runToEnd ("convert", { TESSARY_TRAY_ICON, "-resize", std::to_string (width) + "x" + std::to_string (height) + "!",
                                      "-depth", "8", "rgba:" + raw }).exitCode, 0);
    std::ifstream stream (raw, std::ios::binary);
    const std::vector<unsigned char> expected ((std::istreambuf_iterator<char> (stream)), std::istreambuf_iterator<char>());
    ASSERT_EQ (expected.size(), std::size_t (4 * width * height));

    int differing = 0;
    for (std::size_t i = 0; i < std::size_t (width * height); ++i)
    {
        const auto word = std::uint32_t (words[2 + i]);
        const int alpha = expected[4 * i + 3];
        bool same = channelOf (word, 24) == alpha;

        // The framework keeps colours premultiplied: they are compared so, to the rounding of one step.
        for (const auto& [shift, byte] : { std::pair { 16, 0 }, std::pair { 8, 1 }, std::pair { 0, 2 } })
            same = same && std::abs (channelOf (word, shift) * alpha / 255 - expected[4 * i + std::size_t (byte)] * alpha / 255) <= 1;

        differing += same ? 0 : 1;
    }

    EXPECT_EQ (differing, 0) << "pixels of the " << width << " x " << height << " window icon unlike the picture";
    quit();
}
