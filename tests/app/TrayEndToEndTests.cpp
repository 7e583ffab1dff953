// The application's tray icon in the notification areas that Debian's XEmbed tray hosts draw, each on a display
// of the test's own: the icon is docked as a square of usable size, shows the icon picture, and a click on it
// hides the shown window and a second click shows it again.
#include "ChildProcess.h"
#include "LocalService.h"
#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"
#include "VirtualDisplay.h"
#include "X11Windows.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <future>
#include <memory>

using tessary::test::ChildProcess;
using tessary::test::eventually;
using tessary::test::geometryValue;
using tessary::test::hasTrayHost;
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

// Smaller than this a user can neither make the picture out nor aim at it.
constexpr int smallestUsableSide = 16;

// The framework and the image tool scale the picture each in their own way, which at 24 pixels makes a mean
// difference of about 13 steps; a window left blank differs by about 100.
constexpr double largestPictureDifference = 24.0;

using CommandLine = std::vector<std::string>;

struct TrayHost
{
    const char* name;
    /** The programs that make up the host, started in this order (a window manager before a panel beside
        it); `home` is their home and runtime folder, which takes their settings and any file they write. */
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
    // A panel beside a window manager, which takes every top-level window that it sees mapped.
    { "tint2", [] (const std::filesystem::path& home) -> std::vector<CommandLine> {
          writeSettings (home, "tint2rc", "panel_items = S\npanel_position = top left horizontal\npanel_size = 200 30\n");
          return { { "openbox" }, { "tint2", "-c", (home / "tint2rc").string() } };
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
};

bool isViewable (const std::string& info)
{
    return info.find ("Map State: IsViewable") != std::string::npos;
}

/** Whether a host has reparented `window` into one of its own windows. */
bool isDocked (const std::string& window)
{
    const auto tree = runToEnd ("xwininfo", { "-children", "-id", window }).output;
    const auto parent = tree.find ("Parent window id:");
    return parent != std::string::npos && tree.find ("(the root window)", parent) == std::string::npos
           && tree.find ("0x0 (none)", parent) == std::string::npos;
}

/** The mean difference, in 8-bit steps, between the colours of `shown` and those of `picture` over the pixels
    that the picture covers completely. */
double meanColourDifference (const juce::Image& shown, const juce::Image& picture)
{
    double total = 0.0;
    int counted = 0;

    for (int y = 0; y < picture.getHeight(); ++y)
    {
        for (int x = 0; x < picture.getWidth(); ++x)
        {
            const auto expected = picture.getPixelAt (x, y);

            if (expected.getAlpha() != 255)
                continue;

            const auto seen = shown.getPixelAt (x, y);
            total += std::abs (seen.getRed() - expected.getRed()) + std::abs (seen.getGreen() - expected.getGreen())
                     + std::abs (seen.getBlue() - expected.getBlue());
            counted += 3;
        }
    }

    return counted > 0 ? total / counted : 255.0;
}

class TrayIconInAHost : public ::testing::TestWithParam<TrayHost>
{
protected:
    TemporaryDirectory root;
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<ScopedEnvironment> useTheDisplay;
    std::vector<std::unique_ptr<ChildProcess>> host;
    LocalService service;
    ScopedEnvironment dataRoot { "TESSARY_DATA_ROOT", (root.path() / "data").string() };
    std::unique_ptr<ChildProcess> application;

    void SetUp() override
    {
        // The tray selection is per screen: a display of the test's own keeps this host the only one there,
        // and the icons of applications that other tests start out of it.
        display = std::make_unique<VirtualDisplay>();
        useTheDisplay = std::make_unique<ScopedEnvironment> ("DISPLAY", display->getName());
        service.useForThisProcess();
    }

    void TearDown() override
    {
        application = nullptr;

        // A host may start helpers of its own (a message bus, a settings service): each of its programs leads
        // a process group of its own, which ends whole.
        for (const auto& program : host)
            runToEnd ("kill", { "-KILL", "--", "-" + std::to_string (program->getProcessId()) });

        host.clear();
    }

    void startTheHost()
    {
        // The host's home is also its runtime folder, which takes its sockets and logs: it is the user's alone.
        const auto home = root.path() / "host";
        std::filesystem::create_directories (home);
        std::filesystem::permissions (home, std::filesystem::perms::owner_all);

        for (auto words : GetParam().programs (home))
        {
            words.insert (words.begin(), { "-c", "HOME=\"$0\" XDG_RUNTIME_DIR=\"$0\" exec setsid \"$@\" >/dev/null",
                                           home.string() });
            host.push_back (std::make_unique<ChildProcess> ("sh", words));
        }

        ASSERT_TRUE (eventually ([&] { return hasTrayHost (display->getName()); }, 30s))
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

    void startTheApplication()
    {
        application = std::make_unique<ChildProcess> (TESSARY_APPLICATION, std::vector<std::string> {});
        ASSERT_TRUE (eventually ([&] { return mainWindowIsShown(); }, 60s)) << "no main window";
    }

    std::string mainWindow() const
    {
        for (const auto& window : windowsOf (application->getProcessId(), std::string ("^") + windowTitle + "$"))
            if (geometryValue (windowInfo (window), "Width") > 100)
                return window;
        return {};
    }

    bool mainWindowIsShown() const { return isViewable (windowInfo (mainWindow())); }

    /** The icon's window once a host has docked it, else none. */
    std::string dockedIcon() const
    {
        for (const auto& window : windowsOf (application->getProcessId()))
            if (geometryValue (windowInfo (window), "Width") <= 100 && isDocked (window))
                return window;
        return {};
    }

    /** What `window` shows, read from the display. */
    juce::Image capture (const std::string& window, const std::string& name) const
    {
        const auto dump = (root.path() / (name + ".xwd")).string();
        const auto png = (root.path() / (name + ".png")).string();

        if (runToEnd ("xwd", { "-silent", "-id", window, "-out", dump }).exitCode != 0
            || runToEnd ("convert", { "xwd:" + dump, "-alpha", "off", png }).exitCode != 0)
            return {};

        return juce::ImageFileFormat::loadFrom (juce::File (png));
    }

    /** The icon picture scaled to `side` pixels square by an image tool of its own. */
    juce::Image pictureAt (int side) const
    {
        const auto png = (root.path() / "picture.png").string();
        const auto size = std::to_string (side) + "x" + std::to_string (side) + "!";

        if (runToEnd ("convert", { TESSARY_TRAY_ICON, "-resize", size, png }).exitCode != 0)
            return {};

        return juce::ImageFileFormat::loadFrom (juce::File (png));
    }

    /** Saves the part of the screen around the icon, the host's tray with it, into the test's working folder
        (in the build folder). */
    void saveScreenshot (const std::string& icon) const
    {
        const auto info = windowInfo (icon);
        const auto x = std::max (0, geometryValue (info, "Absolute upper-left X") - 96);
        const auto y = std::max (0, geometryValue (info, "Absolute upper-left Y") - 16);
        const auto dump = (root.path() / "screen.xwd").string();
        const auto screenshot = (std::filesystem::current_path() / (std::string ("tray-") + GetParam().name + ".png")).string();
        const auto area = "160x" + std::to_string (geometryValue (info, "Height") + 32) + "+" + std::to_string (x) + "+"
                          + std::to_string (y);

        ASSERT_EQ (runToEnd ("xwd", { "-silent", "-root", "-out", dump }).exitCode, 0);
        ASSERT_EQ (runToEnd ("convert", { "xwd:" + dump, "-crop", area, "+repage", "-scale", "400%", screenshot }).exitCode, 0);
    }

    /** Clicks the middle of `icon` as a user does, once the pointer is seen over it (not over a window that
        covers it). */
    void click (const std::string& icon) const
    {
        const auto info = windowInfo (icon);
        const auto x = std::to_string (geometryValue (info, "Absolute upper-left X") + geometryValue (info, "Width") / 2);
        const auto y = std::to_string (geometryValue (info, "Absolute upper-left Y") + geometryValue (info, "Height") / 2);
        std::string under;

        ASSERT_TRUE (eventually ([&]
        {
            runToEnd ("xdotool", { "mousemove", x, y });
            const auto location = runToEnd ("xdotool", { "getmouselocation", "--shell" }).output;
            under = windowUnderPointer (display->getName());
            return location.find ("X=" + x + "\nY=" + y + "\n") != std::string::npos && under == icon;
        }, 10s)) << "the pointer does not reach the icon " << icon << " at " << x << ", " << y << ": it is over "
                 << (under.empty() ? std::string ("the root window") : windowInfo (under));

        ASSERT_EQ (runToEnd ("xdotool", { "click", "1" }).exitCode, 0);
    }

    void quit()
    {
        runToEnd ("kill", { "-INT", std::to_string (application->getProcessId()) });
        auto ended = std::async (std::launch::async, [this] { return application->wait(); });
        ASSERT_EQ (ended.wait_for (60s), std::future_status::ready) << "the application does not quit";
        EXPECT_EQ (ended.get().exitCode, 0);
    }
};
} // namespace

TEST_P (TrayIconInAHost, IsASquareOfTheIconPictureThatHidesAndShowsTheWindow)
{
    ASSERT_NO_FATAL_FAILURE (startTheHost());
    ASSERT_NO_FATAL_FAILURE (startTheApplication());

    // Docked and shown, square and large enough to see and to click.
    std::string icon;
    int side = 0;
    const auto usable = [&]
    {
        icon = dockedIcon();
        const auto info = windowInfo (icon);
        side = geometryValue (info, "Width");
        return isViewable (info) && side >= smallestUsableSide && geometryValue (info, "Height") == side;
    };
    ASSERT_TRUE (eventually (usable, 30s)) << "the docked icon: " << windowInfo (icon);

    // It draws the icon picture at its size, which a host may still change once it has shown the icon, and
    // stays square and usable meanwhile.
    double difference = 255.0;
    EXPECT_TRUE (eventually ([&]
    {
        const auto info = windowInfo (icon);
        side = geometryValue (info, "Width");

        if (side < smallestUsableSide || geometryValue (info, "Height") != side)
            return false;

        const auto picture = pictureAt (side);
        const auto shown = capture (icon, "icon");
        difference = picture.isValid() && shown.getWidth() == side && shown.getHeight() == side
                         ? meanColourDifference (shown, picture)
                         : 255.0;
        return difference < largestPictureDifference;
    }, 30s)) << "mean colour difference " << difference << " from the picture at " << side << " x " << side;
    std::cout << "mean colour difference from the picture at " << side << " x " << side << ": " << difference << std::endl;
    ASSERT_NO_FATAL_FAILURE (saveScreenshot (icon));

    // A click hides the shown window, a second one shows it again.
    ASSERT_NO_FATAL_FAILURE (click (icon));
    ASSERT_TRUE (eventually ([&] { return ! mainWindowIsShown(); }, 20s)) << "hidden by the first click";
    ASSERT_NO_FATAL_FAILURE (click (icon));
    ASSERT_TRUE (eventually ([&] { return mainWindowIsShown(); }, 20s)) << "shown by the second click";

    quit();
}

INSTANTIATE_TEST_SUITE_P (DebianTrayHosts, TrayIconInAHost, ::testing::ValuesIn (trayHosts),
                          [] (const auto& info) {
                              std::string name = info.param.name;
                              std::replace (name.begin(), name.end(), '-', '_');
                              return name;
                          });
