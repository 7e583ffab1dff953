// The application as a user runs it, under the display the tests get (Xvfb), against the local service: it
// starts, shows its window, hides and shows through its tray icon, answers a second launch, and quits cleanly
// with its user data saved, also while one of its workers still waits for the service; it leaves no ended child
// behind.
#include "core/AppInfo.h"
#include "state/AppKeys.h"
#include "state/UserDataFile.h"

#include "ChildProcess.h"
#include "LocalService.h"
#include "ProcessFiles.h"
#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"
#include "VirtualDisplay.h"
#include "X11Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <regex>
#include <sstream>
#include <iostream>

#include <unistd.h>

using namespace tessary;
using tessary::test::ChildProcess;
using tessary::test::eventually;
using tessary::test::hasTrayHost;
using tessary::test::LocalService;
using tessary::test::runToEnd;
using tessary::test::waitForEndOrStacks;
using tessary::test::ScopedEnvironment;
using tessary::test::TemporaryDirectory;
using tessary::test::VirtualDisplay;
using tessary::test::geometryValue;
using tessary::test::windowInfo;
using tessary::test::windowsOf;
using tessary::test::windowUnderPointer;
using namespace std::chrono_literals;

namespace
{
constexpr const char* windowTitle = "Tessary Brevanko ZORVA Edition";

enum class MapState { viewable, unmapped, gone };

/** The map state that `info` (from windowInfo) reports; a window that vanished, or none, is gone. */
MapState mapStateIn (const std::string& info)
{
    if (info.find ("Map State: IsViewable") != std::string::npos)
        return MapState::viewable;
    return info.find ("Map State: IsUnMapped") != std::string::npos ? MapState::unmapped : MapState::gone;
}

/** A folder planted at `path` for the life of the object. */
class PlantedFolder
{
public:
    explicit PlantedFolder (std::filesystem::path where) : path (std::move (where))
    {
        std::filesystem::create_directory (path);
    }

    ~PlantedFolder() { std::filesystem::remove (path); }

    PlantedFolder (const PlantedFolder&) = delete;
    PlantedFolder& operator= (const PlantedFolder&) = delete;

private:
    std::filesystem::path path;
};

/** Makes a plain file at `path` that belongs to another user; false when this user cannot give files away. */
bool plantAnotherUsersFile (const std::filesystem::path& path)
{
    std::ofstream { path } << "planted";
    return ::chown (path.c_str(), 65534, 65534) == 0;
}

/** Where an earlier version kept its instance lock. */
std::filesystem::path instanceLockFile()
{
    return getProgramDataFile ("instance.lock").getFullPathName().toStdString();
}

class Application : public ::testing::Test
{
protected:
    LocalService service;
    TemporaryDirectory root;
    ScopedEnvironment dataRoot { "TESSARY_DATA_ROOT", (root.path() / "data").string() };
    std::unique_ptr<VirtualDisplay> displayWithATray;
    std::unique_ptr<ScopedEnvironment> useTheDisplayWithATray;
    std::unique_ptr<ChildProcess> trayHost;
    std::unique_ptr<ChildProcess> application;
    std::vector<std::unique_ptr<ScopedEnvironment>> locale;

    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
        service.useForThisProcess();
    }

    void TearDown() override
    {
        application = nullptr;
        trayHost = nullptr;
    }

    /** Moves the test to a display of its own with a tray host (trayer), where the application's icon shows:
        without a host it shows nowhere. The tray selection is per display, so that host is the only one. */
    void useADisplayWithATray()
    {
        displayWithATray = std::make_unique<VirtualDisplay>();
        useTheDisplayWithATray = std::make_unique<ScopedEnvironment> ("DISPLAY", displayWithATray->getName());
        trayHost = std::make_unique<ChildProcess> (
            "trayer", std::vector<std::string> { "--edge", "top", "--align", "left", "--widthtype", "pixel", "--width", "120",
                                                 "--height", "30" });
        ASSERT_TRUE (eventually ([&] { return hasTrayHost (displayWithATray->getName()); }, 30s)) << "the host takes no tray";
    }

    /** Starts the application and waits until its window shows the first screen at its full size. */
    void start()
    {
        launch();
        ASSERT_TRUE (eventually ([&] { return showsTheFirstScreen(); }, 30s)) << "no window of the first screen's size";
    }

    void launch() { application = std::make_unique<ChildProcess> (TESSARY_APPLICATION, std::vector<std::string> {}); }

    bool showsTheFirstScreen() const
    {
        const auto info = windowInfo (mainWindow());
        return mapStateIn (info) == MapState::viewable && geometryValue (info, "Width") == 720;
    }

    /** The main window as it is now, or none while it is being made. It is made anew when it turns opaque at
        the first change of screen, which can come at any time while start-up talks to the service, so its id
        is never kept. The tray icon carries the same name, as its tooltip, and is told apart by its size. */
    std::string mainWindow() const
    {
        for (const auto& window : windowsOf (application->getProcessId(), std::string ("^") + windowTitle + "$"))
            if (geometryValue (windowInfo (window), "Width") > 32)
                return window;
        return {};
    }

    /** Whether the main window is in `state`; a window that vanishes while it is looked at is gone. */
    bool mainWindowIs (MapState state) const { return mapStateIn (windowInfo (mainWindow())) == state; }

    /** The notification-area icon, docked in the tray host. */
    std::string trayWindow() const
    {
        for (const auto& window : windowsOf (application->getProcessId()))
        {
            const auto info = windowInfo (window);
            if (geometryValue (info, "Width") <= 32 && mapStateIn (info) == MapState::viewable)
                return window;
        }
        return {};
    }

    /** Clicks the middle of the tray icon as a user does, once the pointer is seen over it. */
    void clickTrayIcon() const
    {
        // A search of the display ends early when a window of another test vanishes under it, so it is retried.
        std::string tray;
        ASSERT_TRUE (eventually ([&] { return ! (tray = trayWindow()).empty(); }, 10s)) << "no tray icon";
        const auto info = windowInfo (tray);
        const auto x = std::to_string (geometryValue (info, "Absolute upper-left X") + geometryValue (info, "Width") / 2);
        const auto y = std::to_string (geometryValue (info, "Absolute upper-left Y") + geometryValue (info, "Height") / 2);

        ASSERT_TRUE (eventually ([&]
        {
            runToEnd ("xdotool", { "mousemove", x, y });
            return windowUnderPointer (displayWithATray->getName()) == tray;
        }, 10s)) << "the pointer does not reach the tray icon";

        ASSERT_EQ (runToEnd ("xdotool", { "click", "1" }).exitCode, 0);
    }

    /** Asks the application to quit as Ctrl-C does (or as the end of the desktop session does, with "-TERM") and
        returns its exit code and what it wrote. */
    ChildProcess::Result quit (std::chrono::seconds limit, const std::string& signal = "-INT")
    {
        runToEnd ("kill", { signal, std::to_string (application->getProcessId()) });
        return waitForEndOrStacks (*application, limit);
    }

    /** Launches the application a second time and returns that launch's exit code. */
    static int launchAgain() { return launchAgainToItsEnd().exitCode; }

    /** Launches the application a second time and returns how that launch ended (exit code -2 when it runs on). */
    static ChildProcess::Result launchAgainToItsEnd()
    {
        ChildProcess second (TESSARY_APPLICATION, {});
        return waitForEndOrStacks (second, 20s);
    }

    void runWithAWorkerInFlight (int resourcesDelayMs, const std::string& shutdownLine);

    /** Asks the application to quit, launches it again once `readyToLaunch` holds, and expects that launch to
        run, showing the first screen (saved as `screenshot`), once the first has ended; then quits it. */
    void relaunchAfterQuitting (const std::function<bool()>& readyToLaunch, const std::string& screenshot);

    /** Saves the user data of an earlier run: hidden to the tray, in Spanish, with a session of its own. */
    static void saveAnEarlierRun();

    /** Launches the application while the service holds every status check, and waits until the first one
        has arrived and the window is on the screen. */
    void launchWhileTheServiceHoldsTheStatusCheck();

    /** A first run with neither a saved choice nor an install language, under the locale `lang` alone. */
    void startFirstRunUnder (const char* lang);

    /** Saves what the main window shows as `name`.png in the test's working folder (in the build folder) and
        fails unless it is `size` with more than `colourFloor` colours (a screen: not blank). */
    void saveScreenshot (const std::string& name, const std::string& size = "720x512", int colourFloor = 8) const;

    /** Every status check that the service received names `region`, the onboarding session `language`. */
    void expectRequestsName (const char* region, const char* language) const;

    static juce::ValueTree savedUserData()
    {
        return UserDataFile (UserDataFile::getDefaultFile(), {}).load();
    }
};
} // namespace

TEST_F (Application, StartsShowsHidesAnswersASecondLaunchAndQuitsWithItsDataSaved)
{
    ASSERT_NO_FATAL_FAILURE (useADisplayWithATray());
    start();

    // The window: exactly the first screen, titled with the application name, and not blank.
    const auto info = windowInfo (mainWindow());
    EXPECT_EQ (geometryValue (info, "Height"), 512) << info;
    EXPECT_NE (info.find (std::string ("\"") + windowTitle + "\""), std::string::npos) << info;

    saveScreenshot ("main-window");

    // Start-up talked to the service: a session was obtained and both status checks were made.
    EXPECT_GE (service.requestsTo ("status-check/v1.0").size(), 2);

    // The tray icon hides the window and shows it again. Hidden, it keeps no native window.
    clickTrayIcon();
    ASSERT_TRUE (eventually ([&] { return mainWindowIs (MapState::gone); }, 10s)) << "hidden to the tray";
    clickTrayIcon();
    ASSERT_TRUE (eventually ([&] { return mainWindowIs (MapState::viewable); }, 10s)) << "shown again";

    // A second launch ends at once and makes the hidden window show itself.
    clickTrayIcon();
    ASSERT_TRUE (eventually ([&] { return mainWindowIs (MapState::gone); }, 10s));
    EXPECT_EQ (launchAgain(), 0) << "the second launch ends at once";
    EXPECT_TRUE (eventually ([&] { return mainWindowIs (MapState::viewable); }, 10s)) << "shown by the second launch";

    // Shown already: a further launch changes nothing.
    EXPECT_EQ (launchAgain(), 0);
    EXPECT_TRUE (mainWindowIs (MapState::viewable));

    // Quit: the user data is saved and holds the session start-up obtained.
    EXPECT_EQ (quit (60s).exitCode, 0);
    const auto saved = savedUserData();
    ASSERT_TRUE (saved.isValid()) << "no readable user-data file";
    EXPECT_NE (saved[AppStateKeys::OnboardSessionID].toString(), "-1");
    EXPECT_TRUE ((bool) saved[AppStateKeys::Visible]);
    EXPECT_FALSE (getProgramDataFile ("instance.channel").exists()) << "the hand-over channel is closed";
}

TEST_F (Application, LeavesNoEndedChildBehindWhenTheDesktopsSettingsAnswerLate)
{
    // The framework asks the desktop's settings program at its start, and gives up waiting after a moment: here
    // the program answers a second later, as on a loaded machine, in a mount namespace where it stands in for
    // the installed one.
    const auto settings = root.path() / "gsettings";
    const auto answered = root.path() / "answered";
    // It notes its answer first: the framework has closed the pipe it would answer into by then.
    std::ofstream (settings) << "#!/bin/sh\n/bin/sleep 1\necho answered >> '" << answered.string() << "'\necho \"'Adwaita'\"\n";
    std::filesystem::permissions (settings, std::filesystem::perms::owner_all);
    application = std::make_unique<ChildProcess> ("bwrap", std::vector<std::string> { "--dev-bind", "/", "/", "--bind",
                                                   settings.string(), "/usr/bin/gsettings", "--die-with-parent", "--",
                                                   TESSARY_APPLICATION });

    const auto theApplication = [&]
    {
        for (const auto process : tessary::test::processTree (application->getProcessId()))
        {
            std::error_code error;
            if (std::filesystem::read_symlink ("/proc/" + std::to_string (process) + "/exe", error) == TESSARY_APPLICATION)
                return process;
        }
        return 0;
    };
    const auto endedChildren = [&]
    {
        std::vector<int> ended;
        for (const auto& [process, stat] : tessary::test::allProcesses())
            if (stat.parent == theApplication() && stat.state == 'Z')
                ended.push_back (process);
        return ended;
    };
    const auto answers = [&]
    {
        std::ifstream file (answered);
        return (int) std::count (std::istreambuf_iterator<char> (file), std::istreambuf_iterator<char>(), '\n');
    };

    ASSERT_TRUE (eventually ([&] { return theApplication() != 0 && answers() > 0; }, 60s))
        << "the framework asked nothing; the application printed: " << application->errors();
    EXPECT_TRUE (eventually ([&] { return endedChildren().empty(); }, 10s))
        << endedChildren().size() << " ended children stay behind after " << answers() << " answers";
}

TEST_F (Application, QuitsWithItsDataSavedWhenTheDesktopSessionEnds)
{
    start();
    ASSERT_TRUE (eventually ([&] { return savedUserData().isValid(); }, 10s)) << "saved once start-up is done";
    ASSERT_TRUE (UserDataFile::getDefaultFile().deleteFile());

    EXPECT_EQ (quit (60s, "-TERM").exitCode, 0);
    const auto saved = savedUserData();
    ASSERT_TRUE (saved.isValid()) << "saved again on the way out";
    EXPECT_NE (saved[AppStateKeys::OnboardSessionID].toString(), "-1");
}

/** A run that starts from saved data while the links-table check at start-up waits `resourcesDelayMs` for the
    service, and is asked to quit as soon as that check is under way. */
void Application::saveAnEarlierRun()
{
    auto earlier = juce::ValueTree (appStateType);
    earlier.setProperty (AppStateKeys::Visible, false, nullptr);
    earlier.setProperty (AppStateKeys::OnboardSessionID, "saved-session", nullptr);
    earlier.setProperty (AppStateKeys::UILanguage, 3, nullptr);
    earlier.setProperty (AppStateKeys::TEMP_TreeIsGrown, true, nullptr);
    ASSERT_TRUE (getProgramDataFolder().createDirectory());
    ASSERT_EQ (UserDataFile (UserDataFile::getDefaultFile(), {}).save (earlier), UserDataFile::SaveResult::written);
}

void Application::runWithAWorkerInFlight (int resourcesDelayMs, const std::string& shutdownLine)
{
    saveAnEarlierRun();

    service.fail ({ { "endpoint", "v1.0/resources" }, { "mode", "slow" }, { "delay_ms", resourcesDelayMs } });

    start(); // shown, although it was saved hidden
    ASSERT_TRUE (eventually ([&] { return ! service.requestsTo ("v1.0/resources").isEmpty(); }, 10s));

    const auto began = std::chrono::steady_clock::now();
    const auto ended = quit (60s);
    EXPECT_EQ (ended.exitCode, 0);
    EXPECT_NE (ended.output.find ("Shutdown: " + shutdownLine + "\n"), std::string::npos) << ended.output;
    EXPECT_LT (std::chrono::steady_clock::now() - began, 30s);

    const auto saved = savedUserData();
    ASSERT_TRUE (saved.isValid());
    EXPECT_EQ (saved[AppStateKeys::OnboardSessionID].toString(), "saved-session") << "a saved session is used as it is";
    EXPECT_EQ ((int) saved[AppStateKeys::UILanguage], 3);
    EXPECT_TRUE ((bool) saved[AppStateKeys::Visible]);
}

TEST_F (Application, QuitsCleanlyWhenAWorkerEndsWithinTheWait)
{
    runWithAWorkerInFlight (1500, "every worker joined");
}

TEST_F (Application, QuitsPromptlyWhenAWorkerOutlastsTheWait)
{
    runWithAWorkerInFlight (60000, "ending with a worker still running");
}

void Application::launchWhileTheServiceHoldsTheStatusCheck()
{
    saveAnEarlierRun();
    service.fail ({ { "endpoint", "status-check/v1.0" }, { "mode", "hold" } });

    launch();
    ASSERT_TRUE (eventually ([&] { return ! service.requestsTo ("status-check/v1.0").isEmpty(); }, 30s));
    ASSERT_TRUE (eventually ([&] { return mainWindowIs (MapState::viewable); }, 30s)) << "no window while start-up waits";
}

TEST_F (Application, AnswersWhileStartUpWaitsForTheServiceAndThenShowsTheAccountScreen)
{
    ASSERT_NO_FATAL_FAILURE (useADisplayWithATray());
    launchWhileTheServiceHoldsTheStatusCheck();

    // No screen yet, but the window answers: the tray icon hides it and shows it again.
    clickTrayIcon();
    ASSERT_TRUE (eventually ([&] { return mainWindowIs (MapState::gone); }, 10s)) << "hidden while start-up waits";
    clickTrayIcon();
    ASSERT_TRUE (eventually ([&] { return mainWindowIs (MapState::viewable); }, 10s)) << "shown while start-up waits";
    saveScreenshot ("before-the-first-screen", "100x100", 0);
    EXPECT_FALSE (showsTheFirstScreen()) << "the account screen waits for start-up";
    EXPECT_FALSE ((bool) savedUserData()[AppStateKeys::Visible]) << "nothing is saved before start-up is done";

    // The service answers: the account screen follows, and the first save.
    service.clearFailures();
    service.release();
    ASSERT_TRUE (eventually ([&] { return showsTheFirstScreen(); }, 30s)) << "no account screen after the reply";
    EXPECT_GE (service.requestsTo ("status-check/v1.0").size(), 2) << "both status checks";
    EXPECT_TRUE (eventually ([&] { return (bool) savedUserData()[AppStateKeys::Visible]; }, 10s)) << "the first save";
    saveScreenshot ("account-after-held-start-up");

    EXPECT_EQ (quit (60s).exitCode, 0);
}

TEST_F (Application, QuitsPromptlyWhileStartUpWaitsForTheService)
{
    launchWhileTheServiceHoldsTheStatusCheck();

    const auto began = std::chrono::steady_clock::now();
    const auto ended = quit (60s);
    EXPECT_EQ (ended.exitCode, 0);
    EXPECT_NE (ended.output.find ("Shutdown: ending with a worker still running\n"), std::string::npos) << ended.output;
    EXPECT_LT (std::chrono::steady_clock::now() - began, 30s);

    // Start-up had not finished: the earlier run's data stays as it was.
    const auto saved = savedUserData();
    ASSERT_TRUE (saved.isValid());
    EXPECT_EQ (saved[AppStateKeys::OnboardSessionID].toString(), "saved-session");
    EXPECT_FALSE ((bool) saved[AppStateKeys::Visible]);
    service.release();
}

void Application::startFirstRunUnder (const char* lang)
{
    // The variables that would win over LANG are unset; the settings name no install language.
    for (const auto* variable : { "LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANGUAGE" })
        locale.push_back (std::make_unique<ScopedEnvironment> (variable, std::nullopt));
    locale.push_back (std::make_unique<ScopedEnvironment> ("LANG", lang));
    ASSERT_FALSE (UserDataFile::getDefaultFile().exists());

    start();
}

void Application::saveScreenshot (const std::string& name, const std::string& size, int colourFloor) const
{
    // xwd reads the window without grabbing the server: ImageMagick's import grabs it, and a capture stuck
    // holding the grab stalls every client of the display the tests share. What xwd reads is the screen, so
    // the window is first raised above those of the tests running beside this one.
    const auto dump = (root.path() / "window.xwd").string();
    const auto screenshot = (std::filesystem::current_path() / (name + ".png")).string();
    ASSERT_TRUE (eventually ([&]
    {
        const auto window = mainWindow();
        runToEnd ("xdotool", { "windowraise", window });
        if (runToEnd ("xwd", { "-silent", "-id", window, "-out", dump }).exitCode != 0
            || runToEnd ("convert", { "xwd:" + dump, screenshot }).exitCode != 0)
            return false;
        const auto colours = runToEnd ("convert", { screenshot, "-format", "%k", "info:" }).output;
        return std::atoi (colours.c_str()) > colourFloor;
    }, 10s)) << "the screenshot " << screenshot << " looks blank";
    EXPECT_EQ (runToEnd ("identify", { "-format", "%wx%h", screenshot }).output, size);
}

void Application::expectRequestsName (const char* region, const char* language) const
{
    // The application's own checks: the profile library's synchronisation sends its own, with its own key.
    juce::Array<juce::var> statusChecks;
    for (const auto& request : service.requestsTo ("status-check/v1.0"))
        if (juce::JSON::parse (request["body"].toString())["client_key"].toString() == juce::String (service.appClientKey()))
            statusChecks.add (request);
    ASSERT_FALSE (statusChecks.isEmpty());
    for (const auto& request : statusChecks)
        EXPECT_EQ (juce::JSON::parse (request["body"].toString())["device_info"]["user_region"].toString(),
                   juce::String (region));

    // The new session is opened in the interface language.
    const auto sessions = service.requestsTo ("v1.0/onboarding-sessions");
    ASSERT_EQ (sessions.size(), 1);
    EXPECT_EQ (juce::JSON::parse (sessions[0]["body"].toString())["user_info"]["user_language"].toString(),
               juce::String (language));
}

TEST_F (Application, FirstRunUnderAnAmericanEnglishLocaleShowsEnglishAndSendsUS)
{
    startFirstRunUnder ("en_US.UTF-8");
    saveScreenshot ("first-run-en_US");
    expectRequestsName ("US", "en");

    EXPECT_EQ (quit (60s).exitCode, 0);
    EXPECT_EQ ((int) savedUserData()[AppStateKeys::UILanguage], 1) << "English";
}

TEST_F (Application, FirstRunUnderAJapaneseLocaleShowsJapaneseAndSendsJP)
{
    startFirstRunUnder ("ja_JP.UTF-8");
    saveScreenshot ("first-run-ja_JP");
    expectRequestsName ("JP", "ja");

    EXPECT_EQ (quit (60s).exitCode, 0);
    EXPECT_EQ ((int) savedUserData()[AppStateKeys::UILanguage], 2) << "Japanese";
}

void Application::relaunchAfterQuitting (const std::function<bool()>& readyToLaunch, const std::string& screenshot)
{
    const auto ending = std::move (application);
    runToEnd ("kill", { "-INT", std::to_string (ending->getProcessId()) });
    ASSERT_TRUE (eventually (readyToLaunch, 30s));
    launch();

    EXPECT_EQ (waitForEndOrStacks (*ending, 60s).exitCode, 0);
    ASSERT_TRUE (eventually ([&] { return showsTheFirstScreen(); }, 60s)) << "the launch did not run after the end";
    saveScreenshot (screenshot);
    EXPECT_EQ (quit (60s).exitCode, 0);
}

TEST_F (Application, ALaunchWhileTheRunningInstanceEndsRunsOnceItHasGone)
{
    // A worker that waits for the service keeps the ending instance, and its lock, for the whole worker wait
    // after its channel has closed.
    service.fail ({ { "endpoint", "v1.0/resources" }, { "mode", "slow" }, { "delay_ms", 60000 } });
    start();
    ASSERT_TRUE (eventually ([&] { return ! service.requestsTo ("v1.0/resources").isEmpty(); }, 10s));
    const auto channel = getProgramDataFile ("instance.channel");
    ASSERT_TRUE (channel.existsAsFile());

    relaunchAfterQuitting ([&] { return ! channel.exists(); }, "launch-after-quit");
}

TEST_F (Application, ALaunchJustAfterAQuitAsSoonAsTheInstanceAnswersRuns)
{
    // Asked to quit the moment it answers launches, before its message loop may have run: the next launch
    // must not be told that the window shows.
    launch();
    ASSERT_TRUE (eventually ([&] { return getProgramDataFile ("instance.channel").existsAsFile(); }, 30s));

    relaunchAfterQuitting ([] { return true; }, "launch-after-quit-at-start");
}

TEST_F (Application, AnotherUsersFileAtTheFrameworksLockNameLeavesOneInstance)
{
    // The framework keeps its lock, named after the application and (here) the data folder, in the shared
    // temporary folder. Another user's file there, which this user cannot open: a folder stands in for it, as
    // the tests may run as root, who can open any plain file.
    const auto sharedTemp = std::filesystem::is_directory ("/var/tmp") ? std::filesystem::path ("/var/tmp")
                                                                       : std::filesystem::path ("/tmp");
    const auto folderTag = juce::String::toHexString ((juce::int64) getProgramDataFolder().getFullPathName().hashCode64());
    const auto lockName = "juceAppLock_" + juce::String (applicationName) + "_" + folderTag;
    const PlantedFolder planted (sharedTemp / lockName.toStdString());

    start();
    const auto second = launchAgainToItsEnd();
    EXPECT_EQ (second.exitCode, 0) << "the second launch ran beside the first\n" << second.errors;
    EXPECT_TRUE (eventually ([&] { return showsTheFirstScreen(); }, 30s)) << "the running instance runs on";
    EXPECT_EQ (quit (60s).exitCode, 0);
}

TEST_F (Application, ALockFileReplacedUnderTheRunningInstanceLeavesItTheOnlyOne)
{
    start();

    // Someone who can write in the data folder puts a file of another user's where an earlier version kept its lock.
    const auto planted = root.path() / "planted";
    if (! plantAnotherUsersFile (planted))
        GTEST_SKIP() << "this user cannot give files away";
    std::filesystem::rename (planted, instanceLockFile());

    EXPECT_EQ (launchAgain(), 0) << "the launch is handed to the running instance";
    EXPECT_TRUE (eventually ([&] { return showsTheFirstScreen(); }, 30s)) << "the running instance runs on";
    EXPECT_EQ (quit (60s).exitCode, 0);
}
