// Launches of the application as a desktop makes them, on a display of the test's own against the local
// service: many at once end with one instance running and every other launch ended well; a launch that cannot
// run says why, on standard error and, where there is a display, in a window of its own until the user closes it.
#include "app/shell/SingleInstance.h"
#include "core/AppInfo.h"
#include "localisation/Localisation.h"
#include "state/AppKeys.h"
#include "state/UserDataFile.h"

#include "ChildProcess.h"
#include "DisplayConnection.h"
#include "LocalService.h"
#include "OutOfFilesInstance.h"
#include "ProcessFiles.h"
#include "ScopedEnvironment.h"
#include "SilentDisplay.h"
#include "SmallFilesystem.h"
#include "TemporaryDirectory.h"
#include "VirtualDisplay.h"
#include "WindowObserver.h"
#include "X11Windows.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace tessary;
using tessary::test::ChildProcess;
using tessary::test::DisplayConnection;
using tessary::test::eventually;
using tessary::test::LocalService;
using tessary::test::OutOfFilesInstance;
using tessary::test::runToEnd;
using tessary::test::ScopedEnvironment;
using tessary::test::SilentDisplay;
using tessary::test::SmallFilesystem;
using tessary::test::TemporaryDirectory;
using tessary::test::VirtualDisplay;
using tessary::test::WindowObserver;
using tessary::test::windowsOf;
using namespace std::chrono_literals;

namespace
{
/** A launch of the application that a thread of its own waits for, so that many can be watched at once. */
class Launch
{
public:
    Launch() : process (TESSARY_APPLICATION, {}), result (std::async (std::launch::async, [this] { return process.wait(); }).share())
    {
    }

    // One that runs on when a test fails is ended, so that its waiting thread returns.
    ~Launch()
    {
        if (! hasEnded())
            runToEnd ("kill", { "-KILL", std::to_string (getProcessId()) });
    }

    Launch (const Launch&) = delete;
    Launch& operator= (const Launch&) = delete;

    bool hasEnded() const { return result.wait_for (0s) == std::future_status::ready; }

    /** How it ended; waits for its end. */
    ChildProcess::Result end() { return result.get(); }

    int getProcessId() const noexcept { return process.getProcessId(); }

    /** What it has printed to its standard error so far. */
    std::string errors() const { return process.errors(); }

private:
    ChildProcess process;
    std::shared_future<ChildProcess::Result> result;
};

/** The text that the owner of the clipboard of `displayName` gives, in UTF-8; empty when none is given within
    `limit`. */
std::string clipboardText (const std::string& displayName, std::chrono::milliseconds limit)
{
    const DisplayConnection display (displayName);
    if (! display.isOpen())
        return {};

    const auto window = XCreateSimpleWindow (display.get(), DefaultRootWindow (display.get()), 0, 0, 1, 1, 0, 0, 0);
    const auto property = XInternAtom (display.get(), "TESSARY_TEST_CLIPBOARD", False);
    XConvertSelection (display.get(), XInternAtom (display.get(), "CLIPBOARD", False),
                       XInternAtom (display.get(), "UTF8_STRING", False), property, window, CurrentTime);
    XFlush (display.get());

    std::string text;
    XEvent event {};
    const auto answered = eventually ([&] { return XCheckTypedWindowEvent (display.get(), window, SelectionNotify, &event) != 0; },
                                      limit);

    if (answered && event.xselection.property != None)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;

        if (XGetWindowProperty (display.get(), window, property, 0, 1 << 16, False, AnyPropertyType, &type, &format, &count,
                                &remaining, &data) == Success && data != nullptr)
        {
            text.assign (reinterpret_cast<const char*> (data), count);
            XFree (data);
        }
    }

    XDestroyWindow (display.get(), window);
    return text;
}

/** What a window has told the window manager of itself: its name in UTF-8 (_NET_WM_NAME) with the type of that
    text, and its types (_NET_WM_WINDOW_TYPE), read on a connection of the test's own. */
struct WindowDescription
{
    std::string nameType, name;
    std::vector<std::string> types;
};

WindowDescription descriptionOf (const std::string& displayName, const std::string& window)
{
    const DisplayConnection display (displayName);
    if (! display.isOpen())
        return {};

    WindowDescription description;
    const auto read = [&] (const char* property, const std::function<void (Atom type, int format, const unsigned char* data, unsigned long count)>& take)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty (display.get(), std::stoul (window), XInternAtom (display.get(), property, False), 0, 1 << 16, False,
                                AnyPropertyType, &type, &format, &count, &remaining, &data) == Success && data != nullptr)
        {
            take (type, format, data, count);
            XFree (data);
        }
    };
    const auto atomName = [&] (Atom atom)
    {
        char* const text = XGetAtomName (display.get(), atom);
        std::string copy = text != nullptr ? text : "";
        XFree (text);
        return copy;
    };

    read ("_NET_WM_NAME", [&] (Atom type, int, const unsigned char* data, unsigned long count)
    {
        description.nameType = atomName (type);
        description.name.assign (reinterpret_cast<const char*> (data), count);
    });
    // Xlib hands 32-bit words over as longs.
    read ("_NET_WM_WINDOW_TYPE", [&] (Atom, int format, const unsigned char* data, unsigned long count)
    {
        for (unsigned long i = 0; format == 32 && i < count; ++i)
            description.types.push_back (atomName ((Atom) reinterpret_cast<const long*> (data)[i]));
    });
    return description;
}

struct Pixel
{
    int x, y;
};

/** Whether `argb` is darker than `fill` in every channel. */
bool isDarkerThan (std::uint32_t argb, std::uint32_t fill)
{
    for (const int shift : { 0, 8, 16 })
        if (((argb >> shift) & 0xff) >= ((fill >> shift) & 0xff))
            return false;
    return true;
}

/** A display that no server serves, as DISPLAY takes it. An unset DISPLAY would not do: the framework then
    tries the first display, which may be the tests'. */
std::string aDisplayNoServerServes()
{
    int number = 1000;
    while (std::filesystem::exists ("/tmp/.X11-unix/X" + std::to_string (number)))
        ++number;
    return ":" + std::to_string (number);
}

/** The memory that process `processId` holds now, in kilobytes; 0 once it has gone. */
long residentKilobytes (int processId)
{
    const auto status = tessary::test::readProcessFile ("/proc/" + std::to_string (processId) + "/status");
    const auto field = status.find ("VmRSS:");
    return field == std::string::npos ? 0 : std::stol (status.substr (field + 6));
}

/** The machine's first display, which the framework opens where no display is named, served while the object
    lives: by whoever serves it already, else by an Xvfb of the test's own. */
class FirstDisplay
{
public:
    static constexpr const char* name = ":0";

    FirstDisplay()
    {
        if (! isServed())
            server = std::make_unique<ChildProcess> ("Xvfb", std::vector<std::string> { name, "-nolisten", "tcp", "-noreset" });
    }

    // Ended, not killed, so that it removes its lock file and socket.
    ~FirstDisplay()
    {
        if (server == nullptr)
            return;
        runToEnd ("kill", { "-TERM", std::to_string (server->getProcessId()) });
        server->wait();
    }

    FirstDisplay (const FirstDisplay&) = delete;
    FirstDisplay& operator= (const FirstDisplay&) = delete;

    /** Whether it takes clients within `limit`: the test's own server, or one that took the number first. */
    bool takesClients (std::chrono::milliseconds limit) const { return eventually ([] { return isServed(); }, limit); }

private:
    std::unique_ptr<ChildProcess> server;

    static bool isServed()
    {
        return DisplayConnection (name).isOpen();
    }
};

/** A file of the language's translation, and the language as the application numbers it. */
struct Language
{
    int id;
    const char* code;

    juce::String translate (const char* key) const
    {
        return juce::LocalisedStrings (getTranslationResource (id), false).translate (key);
    }
};

class Launches : public ::testing::Test
{
protected:
    TemporaryDirectory root;
    VirtualDisplay display;
    ScopedEnvironment useTheDisplay { "DISPLAY", display.getName() };
    WindowObserver observer { display.getName() };
    LocalService service;
    ScopedEnvironment dataRoot { "TESSARY_DATA_ROOT", (root.path() / "data").string() };

    void SetUp() override { service.useForThisProcess(); }

    static std::filesystem::path dataFolder() { return getProgramDataFolder().getFullPathName().toStdString(); }

    static std::filesystem::path channelFile() { return SingleInstance::getChannelFile().getFullPathName().toStdString(); }

    static std::filesystem::path dataFile (const char* name) { return getProgramDataFile (name).getFullPathName().toStdString(); }

    /** A plain file where the data folder should be: no lock can be had on it. */
    static void plantAFileAtTheDataFolder()
    {
        std::filesystem::remove_all (dataFolder());
        ASSERT_TRUE (std::filesystem::create_directories (dataFolder().parent_path()));
        ASSERT_TRUE (std::ofstream (dataFolder()).good());
    }

    /** A folder at the channel file of a running instance, which the test's own lock stands in for. */
    static std::unique_ptr<SingleInstance> plantAFolderAtTheChannelFileOfARunningInstance()
    {
        auto holder = std::make_unique<SingleInstance> (1ms);
        EXPECT_TRUE (holder->isFirstInstance());
        EXPECT_TRUE (std::filesystem::create_directory (channelFile()));
        return holder;
    }

    /** Waits until `instance` shows its window and listens for launches; false when it ends first or is not up
        within a minute. */
    static bool isUp (const Launch& instance)
    {
        return eventually ([&]
        {
            return instance.hasEnded()
                || (! windowsOf (instance.getProcessId(), applicationName).empty() && std::filesystem::exists (channelFile()));
        }, 60s) && ! instance.hasEnded();
    }

    /** Quits `instance` as Ctrl-C does, and expects it to end well. */
    static void quit (Launch& instance)
    {
        runToEnd ("kill", { "-INT", std::to_string (instance.getProcessId()) });
        EXPECT_EQ (instance.end().exitCode, 0) << "the instance quits";
    }

    /** Saves the user data of an earlier run in which the user chose `language`. */
    static void saveTheChoiceOf (int language)
    {
        auto earlier = juce::ValueTree (appStateType);
        earlier.setProperty (AppStateKeys::UILanguage, language, nullptr);
        earlier.setProperty (AppStateKeys::TEMP_TreeIsGrown, true, nullptr);
        ASSERT_TRUE (getProgramDataFolder().createDirectory());
        ASSERT_EQ (UserDataFile (UserDataFile::getDefaultFile(), {}).save (earlier), UserDataFile::SaveResult::written);
    }

    /** The window that `launch` shows, once it is on the screen; empty when the launch ends first or none comes
        within `limit`. */
    std::string refusalWindowOf (const Launch& launch, std::chrono::seconds limit) const
    {
        std::string window;
        eventually ([&]
        {
            const auto windows = windowsOf (launch.getProcessId());
            window = windows.empty() ? std::string() : windows.front();
            return (! window.empty() && observer.stateOf (std::stoul (window)).viewable) || launch.hasEnded();
        }, limit);
        return launch.hasEnded() ? std::string() : window;
    }

    /** Saves what `window` shows as `name`.png in the test's working folder (in the build folder). */
    void saveScreenshot (const std::string& window, const std::string& name) const
    {
        const auto dump = (root.path() / "window.xwd").string();
        const auto screenshot = (std::filesystem::current_path() / (name + ".png")).string();
        ASSERT_EQ (runToEnd ("xwd", { "-silent", "-display", display.getName(), "-id", window, "-out", dump }).exitCode, 0);
        ASSERT_EQ (runToEnd ("convert", { "xwd:" + dump, screenshot }).exitCode, 0);
    }

    /** Clicks with the left button `count` times at `at` in `window`, as a user does. */
    void click (const std::string& window, Pixel at, int count = 1) const
    {
        ASSERT_EQ (runToEnd ("xdotool", { "mousemove", "--window", window, std::to_string (at.x), std::to_string (at.y), "click",
                                          "--repeat", std::to_string (count), "--delay", "80", "1" }).exitCode, 0);
    }

    /** What `window` shows within its frame, and the colour it is filled with. */
    struct Inside
    {
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels;
        std::uint32_t fill = 0;

        static constexpr int frame = 4;

        /** Calls `visit` with every pixel within the frame, row by row. */
        void forEach (const std::function<void (int x, int y, std::uint32_t argb)>& visit) const
        {
            for (int y = frame; y < height - frame; ++y)
                for (int x = frame; x < width - frame; ++x)
                    visit (x, y, pixels[(size_t) (y * width + x)]);
        }
    };

    Inside insideOf (const std::string& window) const
    {
        const auto state = observer.stateOf (std::stoul (window));
        Inside inside { state.width, state.height, observer.pixelsOf (std::stoul (window)) };
        if (! inside.pixels.empty())
            inside.fill = inside.pixels[(size_t) (Inside::frame * state.width + Inside::frame)];
        return inside;
    }

    /** The middle of the field that shows the path: the part of the window darker than its fill. */
    std::optional<Pixel> pathField (const std::string& window) const
    {
        const auto inside = insideOf (window);
        int left = inside.width, top = inside.height, right = -1, bottom = -1;
        inside.forEach ([&] (int x, int y, std::uint32_t argb)
        {
            if (isDarkerThan (argb, inside.fill))
                left = std::min (left, x), right = std::max (right, x), top = std::min (top, y), bottom = std::max (bottom, y);
        });

        if (right < 0)
            return std::nullopt;
        return Pixel { (left + right) / 2, (top + bottom) / 2 };
    }

    /** Within the Close button: the lowest thing the window shows, in the middle of its width. */
    Pixel closeButton (const std::string& window) const
    {
        const auto inside = insideOf (window);
        int lowest = 0;
        inside.forEach ([&] (int, int y, std::uint32_t argb) { lowest = argb != inside.fill ? y : lowest; });
        return { inside.width / 2, lowest - 12 };
    }

    /** Shows the refusal of `launch` to the user as `screenshot`: its window bears `title`, three clicks on
        the path copy `path` whole, and a click on Close ends the launch with exit code 1. */
    void expectTheRefusalWindow (Launch& launch, const juce::String& title, const std::string& path, const std::string& screenshot)
    {
        const auto window = refusalWindowOf (launch, 60s);
        ASSERT_FALSE (window.empty()) << "no window tells why\n" << launch.errors();
        EXPECT_EQ (observer.nameOf (std::stoul (window)), title.toStdString());
        const auto description = descriptionOf (display.getName(), window);
        EXPECT_EQ (description.nameType, "UTF8_STRING");
        EXPECT_EQ (description.name, title.toStdString());
        EXPECT_EQ (description.types, std::vector<std::string> { "_NET_WM_WINDOW_TYPE_DIALOG" });

        // A window is on the screen a moment before it is first painted.
        std::optional<Pixel> field;
        ASSERT_TRUE (eventually ([&] { return (field = pathField (window)).has_value(); }, 20s)) << "no path field";
        saveScreenshot (window, screenshot);
        click (window, *field, 3);
        EXPECT_TRUE (eventually ([&] { return clipboardText (display.getName(), 2s) == path; }, 20s))
            << "the copy gives: " << clipboardText (display.getName(), 2s);

        click (window, closeButton (window));
        const auto ended = launch.end();
        EXPECT_EQ (ended.exitCode, 1) << "closed, the launch ends as refused";
        EXPECT_NE (ended.errors.find (path), std::string::npos) << "the standard-error line names the place\n" << ended.errors;
    }
};
} // namespace

// A desktop that restores a session, or a user who clicks the launcher again and again, starts the application
// many times at once on a data folder that may not exist yet.
TEST_F (Launches, ABurstEndsWellWithOneInstance)
{
    constexpr int launchCount = 100;
    std::vector<std::unique_ptr<Launch>> launches;
    for (int i = 0; i < launchCount; ++i)
        launches.push_back (std::make_unique<Launch>());

    const auto running = [&]
    {
        std::vector<Launch*> left;
        for (const auto& launch : launches)
            if (! launch->hasEnded())
                left.push_back (launch.get());
        return left;
    };
    ASSERT_TRUE (eventually ([&] { return running().size() <= 1; }, 120s)) << running().size() << " launches run on";

    const auto left = running();
    ASSERT_EQ (left.size(), 1u) << "no instance runs";
    EXPECT_TRUE (eventually ([&] { return ! windowsOf (left.front()->getProcessId(), applicationName).empty(); }, 30s))
        << "the instance shows no window";

    for (auto& launch : launches)
    {
        if (launch.get() == left.front())
            continue;

        const auto ended = launch->end();
        EXPECT_EQ (ended.exitCode, 0) << ended.errors;
    }

    runToEnd ("kill", { "-INT", std::to_string (left.front()->getProcessId()) });
    EXPECT_EQ (left.front()->end().exitCode, 0) << "the instance quits";
}

// A launch from the desktop's menu or at login has no terminal: one that cannot reach the running instance through
// its channel file says so on the screen, in the application's language: the saved choice, else the install
// language, else the system's.
TEST_F (Launches, ALaunchThatCannotReachTheRunningInstanceSaysWhyOnTheScreenInTheApplicationsLanguage)
{
    struct Case
    {
        Language language;
        std::optional<int> savedChoice;
        const char* installLanguage;
        const char* systemLocale;
    };
    const Case cases[] = {
        { { LanguageId::english, "en" }, LanguageId::english, "ja", "de_DE.UTF-8" },
        { { LanguageId::japanese, "ja" }, LanguageId::japanese, "es", "en_US.UTF-8" },
        { { LanguageId::spanish, "es" }, LanguageId::spanish, "", "fr_FR.UTF-8" },
        { { LanguageId::german, "de" }, std::nullopt, "de", "fr_FR.UTF-8" },
        { { LanguageId::french, "fr" }, std::nullopt, "", "fr_FR.UTF-8" },
    };
    const auto holder = plantAFolderAtTheChannelFileOfARunningInstance();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.language.code);
        UserDataFile::getDefaultFile().deleteFile();
        if (c.savedChoice.has_value())
        {
            ASSERT_NO_FATAL_FAILURE (saveTheChoiceOf (*c.savedChoice));
        }
        service.useForThisProcess (std::string ("InstLang = ") + c.installLanguage + "\n");
        std::vector<std::unique_ptr<ScopedEnvironment>> locale;
        for (const auto* variable : { "LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANGUAGE" })
            locale.push_back (std::make_unique<ScopedEnvironment> (variable, std::nullopt));
        locale.push_back (std::make_unique<ScopedEnvironment> ("LANG", c.systemLocale));

        Launch launch;
        expectTheRefusalWindow (launch, c.language.translate (LocalisationKeys::launch_refused_title_txt), channelFile().string(),
                                std::string ("launch-refused-channel-folder-") + c.language.code);
    }
}

// A running instance that does not answer keeps the launch waiting for the whole hand-over limit; then it too
// tells the user, naming the data folder.
TEST_F (Launches, ALaunchThatTheRunningInstanceDoesNotAnswerSaysWhyOnTheScreen)
{
    const SingleInstance silentHolder (1ms);
    ASSERT_TRUE (silentHolder.isFirstInstance());

    Launch launch;
    expectTheRefusalWindow (launch, Language { LanguageId::english, "en" }.translate (LocalisationKeys::launch_refused_title_txt),
                            getProgramDataFolder().getFullPathName().toStdString(), "launch-refused-no-answer-en");
}

// A running instance at its descriptor limit answers at once that it cannot take the launch: the launch says so
// then, rather than after the hand-over limit. The test's own listener stands in for the instance's channel.
TEST_F (Launches, ALaunchThatTheRunningInstanceCannotTakeSaysWhyAtOnce)
{
    const SingleInstance holder (1ms);
    ASSERT_TRUE (holder.isFirstInstance());
    const OutOfFilesInstance standIn (60000);
    ASSERT_TRUE (standIn.isListening());

    Launch launch;
    EXPECT_TRUE (eventually ([&] { return launch.errors().find ("has as many files open as it may") != std::string::npos; }, 10s))
        << launch.errors();
    expectTheRefusalWindow (launch, Language { LanguageId::english, "en" }.translate (LocalisationKeys::launch_refused_title_txt),
                            getProgramDataFolder().getFullPathName().toStdString(), "launch-refused-out-of-files-en");
}

// Without a display, standard error is the only place to say it: the launch says why there and ends at once.
TEST_F (Launches, WithoutADisplayALaunchThatCannotRunSaysWhyOnStandardErrorAndEnds)
{
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<SingleInstance>()> plant;
        std::filesystem::path named;
    };
    const Case cases[] = {
        { "a file at the data folder", []
          {
              plantAFileAtTheDataFolder();
              return std::unique_ptr<SingleInstance>();
          }, dataFolder() },
        { "a folder at the running instance's channel file", [] { return plantAFolderAtTheChannelFileOfARunningInstance(); },
          channelFile() },
    };
    const ScopedEnvironment noDisplay ("DISPLAY", aDisplayNoServerServes());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::filesystem::remove_all (dataFolder());
        const auto holder = c.plant();

        Launch launch;
        ASSERT_TRUE (eventually ([&] { return launch.hasEnded(); }, 30s)) << "it runs on";
        const auto ended = launch.end();
        EXPECT_EQ (ended.exitCode, 1);
        EXPECT_NE (ended.errors.find (c.named.string()), std::string::npos) << ended.errors;
    }
}

// A launch with no display named has no screen of its own: standard error is the only place to say why, and it
// ends at once. Nothing shows on the machine's first display, which the framework would otherwise take.
TEST_F (Launches, WithNoDisplayNamedALaunchThatCannotRunSaysWhyOnStandardErrorOnly)
{
    const FirstDisplay firstDisplay;
    ASSERT_TRUE (firstDisplay.takesClients (30s)) << "no display " << FirstDisplay::name << " to show nothing on";
    const WindowObserver onTheFirstDisplay (FirstDisplay::name);
    ASSERT_NO_FATAL_FAILURE (plantAFileAtTheDataFolder());

    for (const auto& named : { std::optional<std::string>(), std::optional<std::string> ("") })
    {
        SCOPED_TRACE (named.has_value() ? "DISPLAY empty" : "DISPLAY unset");
        const ScopedEnvironment noDisplay ("DISPLAY", named);

        Launch launch;
        const auto windowsShown = [&] { return onTheFirstDisplay.windowsWith ("_NET_WM_PID", launch.getProcessId()); };
        eventually ([&] { return launch.hasEnded() || ! windowsShown().empty(); }, 30s);
        EXPECT_EQ (windowsShown().size(), 0u) << "a window on the first display";
        ASSERT_TRUE (launch.hasEnded()) << "it runs on";

        const auto ended = launch.end();
        EXPECT_EQ (ended.exitCode, 1);
        EXPECT_NE (ended.errors.find (dataFolder().string()), std::string::npos) << ended.errors;
    }
}

// At its quit the instance reads its channel file, to remove it only where it is still its own: whatever stands
// there by then, the quit ends soon, in about the memory the instance had.
TEST_F (Launches, AQuitEndsSoonWhateverStandsAtTheChannelFile)
{
    struct Case
    {
        const char* name;
        std::function<bool()> plant;
    };
    const Case cases[] = {
        { "named pipe", [] { return ::mkfifo (channelFile().c_str(), 0600) == 0; } },
        { "link to /dev/zero", []
          {
              std::filesystem::create_symlink ("/dev/zero", channelFile());
              return true;
          } },
    };
    // Far more than a quit takes, far less than a read that runs on takes within seconds.
    constexpr long growthLimitKilobytes = 100 * 1024;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Launch instance;
        ASSERT_TRUE (isUp (instance)) << instance.errors();
        std::filesystem::remove (channelFile());
        ASSERT_TRUE (c.plant());

        const auto before = residentKilobytes (instance.getProcessId());
        long most = before;
        runToEnd ("kill", { "-INT", std::to_string (instance.getProcessId()) });

        // A quit ends within a second or two; the limit is for a loaded machine. One that waits on the pipe never
        // ends, and one that reads /dev/zero grows by tens of megabytes a second.
        eventually ([&]
        {
            most = std::max (most, residentKilobytes (instance.getProcessId()));
            return instance.hasEnded() || most - before > growthLimitKilobytes;
        }, 20s);
        EXPECT_LE (most - before, growthLimitKilobytes) << "the quit's memory grew";
        ASSERT_TRUE (instance.hasEnded()) << "the quit runs on";
        EXPECT_EQ (instance.end().exitCode, 0);
        std::filesystem::remove (channelFile());
    }
}

// A first launch that cannot show its window says why and ends, before it opens its channel, letting its lock go:
// the next launch, on a display, runs and shows its window. A display that takes the connection and never answers
// (a frozen server, a forwarding whose other end has gone) is given up within seconds, on a Unix socket and over TCP.
TEST_F (Launches, AFirstLaunchThatCannotShowItsWindowSaysWhyAndLeavesTheDataFolderFree)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> display;
        std::string said;
    };
    const auto unserved = aDisplayNoServerServes();
    const SilentDisplay silentSocket (SilentDisplay::Transport::unixSocket), silentTcp (SilentDisplay::Transport::tcp);
    const Case cases[] = {
        { "DISPLAY unset", std::nullopt, "DISPLAY is not set" },
        { "DISPLAY empty", "", "DISPLAY is empty" },
        { "a display that no server serves", unserved, "\"" + unserved + "\" (DISPLAY) cannot be opened" },
        { "a Unix socket that never answers", silentSocket.getName(), "\"" + silentSocket.getName() + "\" (DISPLAY) does not answer" },
        { "a TCP listener that never answers", silentTcp.getName(), "\"" + silentTcp.getName() + "\" (DISPLAY) does not answer" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const ScopedEnvironment noWindows ("DISPLAY", c.display);

        Launch launch;
        ASSERT_TRUE (eventually ([&] { return launch.hasEnded(); }, 10s)) << "it runs on\n" << launch.errors();
        const auto ended = launch.end();
        EXPECT_EQ (ended.exitCode, 1);
        EXPECT_NE (ended.errors.find ("cannot show its window"), std::string::npos) << ended.errors;
        EXPECT_NE (ended.errors.find (c.said), std::string::npos) << ended.errors;
        EXPECT_FALSE (std::filesystem::exists (channelFile())) << "it opened its channel";
        EXPECT_TRUE (SingleInstance (1ms).isFirstInstance()) << "it holds the lock";
    }

    Launch shown;
    EXPECT_TRUE (isUp (shown)) << shown.errors();
    quit (shown);
}

// A launch that only hands over needs no display of its own: it asks the running instance first and never
// connects to the display, so one that never answers holds it no more than any other.
TEST_F (Launches, ASecondLaunchHandsOverWhateverItsDisplayDoes)
{
    Launch instance;
    ASSERT_TRUE (isUp (instance)) << instance.errors();

    for (const auto transport : { SilentDisplay::Transport::unixSocket, SilentDisplay::Transport::tcp })
    {
        SilentDisplay silent (transport);
        SCOPED_TRACE (silent.getName());
        const ScopedEnvironment neverAnswers ("DISPLAY", silent.getName());

        // A deadline for failure, within the display's own bound: the launch ends as soon as the instance answered.
        Launch second;
        ASSERT_TRUE (eventually ([&] { return second.hasEnded(); }, 4s)) << "it waits on the display";
        const auto ended = second.end();
        EXPECT_EQ (ended.exitCode, 0) << ended.errors;
        EXPECT_EQ (silent.countConnections(), 0u) << "it asked the display";
    }

    EXPECT_FALSE (instance.hasEnded());
    quit (instance);
}

// The running instance writes its channel file and removes it before it stops listening: a launch that finds
// anything else there while the instance runs cannot reach it, and says so at once, naming the file, rather than
// after waiting for the instance until the limit.
TEST_F (Launches, ALaunchBesideAChannelFileThatIsNotTheRunningInstancesIsToldAtOnce)
{
    struct Case
    {
        const char* name;
        std::function<bool (const std::string& instancesText)> plant;
    };
    const Case cases[] = {
        { "folder", [] (const auto&) { return std::filesystem::create_directory (channelFile()); } },
        { "named pipe", [] (const auto&) { return ::mkfifo (channelFile().c_str(), 0600) == 0; } },
        { "text that is no address", [] (const auto&) { return (std::ofstream (channelFile()) << "1234").good(); } },
        { "link to a file holding the instance's own text", [] (const auto& text)
          {
              const auto target = channelFile().parent_path() / "copy";
              std::filesystem::create_symlink (target, channelFile());
              return (std::ofstream (target) << text).good();
          } },
    };

    Launch instance;
    ASSERT_TRUE (isUp (instance)) << instance.errors();
    const auto instancesText = SingleInstance::getChannelFile().loadFileAsString().toStdString();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::filesystem::remove_all (channelFile());
        ASSERT_TRUE (c.plant (instancesText));
        const ScopedEnvironment noWindows ("DISPLAY", aDisplayNoServerServes());

        // Well within the limit for which a launch waits for an instance that does not answer.
        Launch launch;
        ASSERT_TRUE (eventually ([&] { return launch.hasEnded(); }, SingleInstance::handOverLimit * 2 / 3)) << "it waits";
        const auto ended = launch.end();
        EXPECT_EQ (ended.exitCode, 1);
        EXPECT_NE (ended.errors.find (channelFile().string()), std::string::npos) << ended.errors;
    }

    std::filesystem::remove_all (channelFile());
    ASSERT_TRUE (std::filesystem::create_directory (channelFile()));
    Launch told;
    expectTheRefusalWindow (told, Language { LanguageId::english, "en" }.translate (LocalisationKeys::launch_refused_title_txt),
                            channelFile().string(), "launch-refused-channel-folder-en");

    EXPECT_FALSE (instance.hasEnded());
    quit (instance);
}

// Anyone who can write the data folder may remove any file in it, among them the lock file of an earlier version
// and the channel file, while the instance runs, and the instance may be slow to answer (stopped, or its message
// thread busy) for longer than a launch waits for one answer: no launch becomes a second instance on the data folder.
// With its channel file it is shown once it answers; without, the launch cannot reach it and says so.
TEST_F (Launches, WithFilesRemovedAndTheInstanceStoppedALaunchNeverBecomesASecondInstance)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> removed;
        int exitCode; ///< -1: the launch still runs, refused, waiting to be closed
    };
    const Case cases[] = {
        { "an earlier version's lock file removed", { "instance.lock" }, 0 },
        { "both files removed", { "instance.lock", "instance.channel" }, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Launch instance;
        ASSERT_TRUE (isUp (instance)) << instance.errors();

        for (const auto* name : c.removed)
            std::filesystem::remove (dataFile (name));

        runToEnd ("kill", { "-STOP", std::to_string (instance.getProcessId()) });
        Launch second;
        std::this_thread::sleep_for (5s);
        runToEnd ("kill", { "-CONT", std::to_string (instance.getProcessId()) });

        const auto decided = [&] { return second.hasEnded() || second.errors().find ("does not start") != std::string::npos; };
        const auto runsAsASecondInstance = [&] { return ! windowsOf (second.getProcessId(), applicationName).empty(); };
        ASSERT_TRUE (eventually ([&] { return decided() || runsAsASecondInstance(); }, SingleInstance::handOverLimit + 15s))
            << second.errors();
        EXPECT_FALSE (runsAsASecondInstance()) << "a second instance runs";

        if (c.exitCode >= 0)
        {
            ASSERT_TRUE (eventually ([&] { return second.hasEnded(); }, 10s)) << second.errors();
            EXPECT_EQ (second.end().exitCode, c.exitCode) << second.errors();
        }
        else
        {
            EXPECT_NE (second.errors().find ("did not answer"), std::string::npos) << second.errors();
        }

        EXPECT_FALSE (instance.hasEnded());
        quit (instance);
    }
}

// A hard link put at the name of an earlier version's lock file, to a file of the user's elsewhere: no launch opens
// it, so the file keeps its mode (a script its execute bit) and its content.
TEST_F (Launches, AHardLinkAtTheOldLockNameLeavesTheUsersFileAsItWas)
{
    const auto script = root.path() / "script.sh";
    std::ofstream (script) << "#!/bin/sh\necho the user's own\n";
    std::filesystem::permissions (script, std::filesystem::perms (0755));
    ASSERT_TRUE (std::filesystem::create_directories (dataFolder()));
    std::filesystem::create_hard_link (script, dataFile ("instance.lock"));

    Launch instance;
    ASSERT_TRUE (isUp (instance)) << instance.errors();
    Launch second;
    EXPECT_EQ (second.end().exitCode, 0) << second.errors();
    quit (instance);

    EXPECT_EQ (std::filesystem::status (script).permissions(), std::filesystem::perms (0755));
    std::ifstream read (script);
    EXPECT_EQ (std::string (std::istreambuf_iterator<char> (read), {}), "#!/bin/sh\necho the user's own\n");
}

// The channel file names what makes the instance show itself, and the user data holds the user's state: both are
// readable by the user alone, and so is the backup.
TEST_F (Launches, TheChannelFileAndTheUserDataAreTheUsersAlone)
{
    Launch instance;
    ASSERT_TRUE (isUp (instance)) << instance.errors();
    ASSERT_TRUE (eventually ([] { return std::filesystem::exists (dataFile ("tessary.dat")); }, 60s)) << "no first save";

    const auto permissionsOf = [] (const char* name) { return std::filesystem::symlink_status (dataFile (name)).permissions(); };
    EXPECT_EQ (permissionsOf ("instance.channel"), std::filesystem::perms (0600));
    EXPECT_EQ (permissionsOf ("tessary.dat"), std::filesystem::perms (0600));

    quit (instance);
    EXPECT_EQ (permissionsOf ("tessary.dat"), std::filesystem::perms (0600));
    EXPECT_EQ (permissionsOf ("tessary_bak.dat"), std::filesystem::perms (0600));
}

/** What process `processId` has read and written through the system so far, in bytes; 0 once it has gone. */
struct ProcessTraffic
{
    std::uint64_t read = 0, written = 0;
};

ProcessTraffic trafficOf (int processId)
{
    const auto io = tessary::test::readProcessFile ("/proc/" + std::to_string (processId) + "/io");
    const auto field = [&io] (const std::string& name) -> std::uint64_t
    {
        const auto at = io.find (name + ": ");
        return at == std::string::npos ? 0 : std::stoull (io.substr (at + name.size() + 2));
    };
    return { field ("rchar"), field ("wchar") };
}

// A large file put in place of the user data is not worth a backup: the first save and the quit copy nothing of it
// and read no more of it than a load would. Measured as what the instance reads and writes, which a loaded machine
// does not change, and the quit within a deadline for failure.
TEST_F (Launches, ALargeFileAtTheUserDataCostsTheFirstSaveAndTheQuitNothing)
{
    constexpr std::uintmax_t large = std::uintmax_t { 1 } << 30;
    ASSERT_TRUE (std::filesystem::create_directories (dataFolder()));
    std::ofstream (dataFile ("tessary.dat")) << "x";
    std::filesystem::resize_file (dataFile ("tessary.dat"), large);

    Launch instance;
    ASSERT_TRUE (isUp (instance)) << instance.errors();
    const auto saved = [] { return std::filesystem::file_size (dataFile ("tessary.dat")) <= (std::uintmax_t) UserDataFile::maxFileBytes; };
    ASSERT_TRUE (eventually (saved, 60s)) << "no first save";
    EXPECT_FALSE (std::filesystem::exists (dataFile ("tessary_bak.dat"))) << "it was copied";
    EXPECT_NE (instance.errors().find ("is larger than any saved state"), std::string::npos) << instance.errors();

    const auto traffic = trafficOf (instance.getProcessId());
    runToEnd ("kill", { "-INT", std::to_string (instance.getProcessId()) });
    const auto quitting = std::chrono::steady_clock::now();
    ASSERT_TRUE (eventually ([&] { return instance.hasEnded(); }, 30s)) << "the quit runs on";
    EXPECT_LT (std::chrono::steady_clock::now() - quitting, 2s) << "the quit took long";
    EXPECT_EQ (instance.end().exitCode, 0);

    // The load and the save each read at most the load limit of it (about 17 MB in all, as measured); the run up to
    // the quit reads and writes far less than the file holds.
    EXPECT_LT (traffic.read, large / 16);
    EXPECT_LT (traffic.written, large / 16);
}

// On a full disk the instance cannot write its channel file, nor save: it says why on standard error. A launch
// meanwhile is told the disk's reason at once, not that the channel file was replaced. The disk is a small
// filesystem of the test's own.
TEST_F (Launches, OnAFullDiskTheInstanceAndALaunchSayWhy)
{
    const SmallFilesystem disk (256);

    if (! disk.isMounted())
    {
        EXPECT_NE (::geteuid(), 0u) << "only a user who cannot mount skips this case";
        return;
    }

    const ScopedEnvironment onTheDisk ("TESSARY_DATA_ROOT", disk.path().string());
    ASSERT_TRUE (std::filesystem::create_directories (dataFolder()));
    disk.fill();
    const std::string noSpace = std::make_error_code (std::errc::no_space_on_device).message();

    Launch instance;
    ASSERT_TRUE (eventually ([&] { return instance.hasEnded() || ! windowsOf (instance.getProcessId(), applicationName).empty(); }, 60s));
    ASSERT_FALSE (instance.hasEnded()) << instance.errors();
    EXPECT_TRUE (eventually ([&] { return instance.errors().find ("cannot reach this instance") != std::string::npos; }, 10s))
        << instance.errors();
    EXPECT_NE (instance.errors().find (channelFile().string() + " cannot be written (" + noSpace + ")"), std::string::npos)
        << instance.errors();
    EXPECT_FALSE (std::filesystem::exists (std::filesystem::symlink_status (channelFile()))) << "it left a channel file";

    {
        const ScopedEnvironment noWindows ("DISPLAY", aDisplayNoServerServes());
        Launch second;
        ASSERT_TRUE (eventually ([&] { return second.hasEnded(); }, 5s)) << second.errors();
        const auto ended = second.end();
        EXPECT_EQ (ended.exitCode, 1);
        EXPECT_NE (ended.errors.find ("no file can be written there (" + noSpace + ")"), std::string::npos) << ended.errors;
        EXPECT_EQ (ended.errors.find ("has been replaced"), std::string::npos) << ended.errors;
    }

    EXPECT_TRUE (eventually ([&] { return instance.errors().find ("the user data could not be saved") != std::string::npos; }, 60s))
        << "the failed save is silent\n" << instance.errors();
    quit (instance);
}
