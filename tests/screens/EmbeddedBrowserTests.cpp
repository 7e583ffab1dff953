// The embedded browser for real: the page engine in its own process under the test display. The web page screen in
// a window on the desktop loads a page from a local server, the page shows inside the window, a stopped server and
// service bring up the offline dialog, and the engine's process ends when the screen hides and when the window
// goes. It leaves no descriptor behind, sleeps while a page shows, keeps its profile in the data folder, shows no
// menu of its own, and an engine that crashes or hangs shows the screen's message.
#include "screens/webstore/ZORVAWebStoreView.h"

#include "core/AppInfo.h"
#include "screens/browser/WebView2Host.h"
#include "ui/layout/LayoutRectangles.h"
#include "ui/skin/SkinImages.h"

#include "ChildProcess.h"
#include "LocalService.h"
#include "PageServer.h"
#include "ProcessFiles.h"
#include "ScreenTestSupport.h"
#include "WindowObserver.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace tessary;
using namespace tessary::test;
using namespace std::chrono_literals;

namespace
{
/** The page engines that are children of this process, finished ones that are not collected yet included. The
    system keeps the first 15 characters of a program's name. */
std::vector<int> engineProcesses()
{
    const auto self = std::stoi (std::filesystem::read_symlink ("/proc/self").string());
    std::vector<int> engines;
    for (const auto& [pid, stat] : allProcesses())
        if (stat.parent == self && stat.name == std::string ("tessary-browser-engine").substr (0, 15))
            engines.push_back (pid);
    return engines;
}

int countOpenDescriptors()
{
    return (int) std::distance (std::filesystem::directory_iterator ("/proc/self/fd"), std::filesystem::directory_iterator());
}

/** Watches every thread of some processes until each has been seen asleep once: a thread that never waits
    (one that asks for events without ever blocking, say) stays runnable however loaded the machine is. */
class SleepWatch
{
public:
    explicit SleepWatch (std::vector<int> processesToWatch, std::string threadToSkip = {})
        : processes (std::move (processesToWatch)), skipped (std::move (threadToSkip))
    {
    }

    /** Looks once; true when every thread that exists now has been seen asleep. */
    bool everyThreadHasSlept()
    {
        bool all = true;
        for (const auto pid : processes)
        {
            const std::filesystem::path tasks = "/proc/" + std::to_string (pid) + "/task";
            std::error_code error;
            for (const auto& task : std::filesystem::directory_iterator (tasks, error))
            {
                const auto id = std::to_string (pid) + "/" + task.path().filename().string();
                if (id == skipped || slept.count (id) > 0)
                    continue;
                if (const auto stat = statOf (task.path()); ! stat || stat->state != 'R')
                    slept.insert (id);
                else
                {
                    all = false;
                    running[id] = stat->name;
                }
            }
        }
        return all;
    }

    /** The threads never seen asleep, for the failure message. */
    std::string neverAsleep() const
    {
        std::string names;
        for (const auto& [id, name] : running)
            if (slept.count (id) == 0)
                names += id + " (" + name + ") ";
        return names;
    }

private:
    std::vector<int> processes;
    std::string skipped;
    std::set<std::string> slept;
    std::map<std::string, std::string> running;
};

/** A page in the gradient from red to blue under a yellow heading: nothing the engine or the screen draws
    on its own. */
constexpr const char* gradientPage = "<html><head><title>Local page</title></head>"
                                     "<body style='margin:0;background:linear-gradient(90deg,#c03020,#2050d0)'>"
                                     "<h1 style='color:#ffe000;font-size:64px'>Local page</h1></body></html>";

/** A page whose script asks to load it again every tenth of a second, as a page may keep working: its engine
    never goes quiet, also once a released browser refuses each load. */
constexpr const char* busyPage = "<html><head><title>Busy page</title></head><body style='background:#203040'><script>"
                                 "setInterval (function () { location.reload(); }, 100);</script></body></html>";

/** Whether `area` shows the web page screen's dark background picture: more than one colour and nothing near
    white (the engine's error page and its empty page are white). */
bool showsScreenBackground (const juce::Image& area)
{
    for (int y = 0; y < area.getHeight(); y += 3)
        for (int x = 0; x < area.getWidth(); x += 3)
            if (area.getPixelAt (x, y).getBrightness() > 0.8f)
                return false;
    return countColours (area) > 1;
}

class EmbeddedBrowser : public GuiTest
{
protected:
    TemporaryDirectory root;
    ScopedEnvironment dataRoot { "TESSARY_DATA_ROOT", root.path().string() };
    juce::ValueTree appState = createAppState();
    std::unique_ptr<juce::DocumentWindow> window;
    ZORVAWebStoreView* view = nullptr;
    juce::StringArray loaded, failed;

    void SetUp() override
    {
        GuiTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE (WebView2Component::isBrowserAvailable()) << "no page engine at " << BrowserEngine::getProgram();

        installTranslation (LanguageId::english);
        writeState (appState, AppStateKeys::UILanguage, LanguageId::english);
        loadSkinImages();

        window = std::make_unique<juce::DocumentWindow> ("Embedded browser test", juce::Colours::black, 0);
        window->setUsingNativeTitleBar (false);
        window->setTitleBarHeight (0);
        auto content = std::make_unique<ZORVAWebStoreView> (appState);
        view = content.get();
        window->setContentOwned (content.release(), false);
        window->setBounds (40, 40, 720, 512);
        window->setVisible (true);
        view->setVisible (false);

        // Keep the screen's handlers and note what arrives.
        auto screenLoaded = view->webView.onPageLoaded;
        auto screenFailed = view->webView.onNavigationFailed;
        view->webView.onPageLoaded = [this, screenLoaded] (const juce::String& address)
        {
            loaded.add (address);
            screenLoaded (address);
        };
        view->webView.onNavigationFailed = [this, screenFailed] (const juce::String& status)
        {
            failed.add (status);
            screenFailed (status);
        };
    }

    void TearDown() override
    {
        window = nullptr;
        releaseSkinImages();
        WebView2Host::setAnswerTimeoutMs (WebView2Host::defaultAnswerTimeoutMs);
    }

    /** Shows `address` and waits until the engine has loaded it and the page has had its time to be drawn. */
    void showLoaded (const juce::String& address)
    {
        show (address);
        ASSERT_TRUE (dispatchUntil ([&] { return loaded.contains (address); }, 30000)) << failed.joinIntoString ("; ");
        const auto drawn = std::make_shared<bool> (false);
        juce::Timer::callAfterDelay (WebView2Host::pageDrawingMs, [drawn] { *drawn = true; });
        dispatchUntil ([drawn] { return *drawn; }, 30000);
    }

    /** Leaves the screen and waits until its engine has ended and has been collected. */
    void leave()
    {
        view->setVisible (false);
        ASSERT_TRUE (dispatchUntil ([] { return engineProcesses().empty(); }, 10000)) << "the engine's process runs on";
    }

    void show (const juce::String& address)
    {
        view->setVisible (false);
        writeState (appState, AppStateKeys::TEMP_webViewUrl, address);
        view->setVisible (true);
    }

    /** The window as the X server shows it (the browser is a window of another process inside it). */
    juce::Image screenshot (const std::string& name) const
    {
        // xwd reads the screen: other tests' windows on the same display must not cover this one.
        window->toFront (false);
        const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile ("screenshots");
        folder.createDirectory();
        const auto xwdFile = folder.getChildFile (name + ".xwd").getFullPathName().toStdString();
        const auto pngFile = folder.getChildFile (name + ".png");
        const auto windowId = std::to_string ((juce::pointer_sized_uint) window->getPeer()->getNativeHandle());
        runToEnd ("xwd", { "-id", windowId, "-silent", "-out", xwdFile });
        runToEnd ("convert", { "xwd:" + xwdFile, pngFile.getFullPathName().toStdString() });
        std::filesystem::remove (xwdFile);
        return juce::ImageFileFormat::loadFrom (pngFile);
    }
};
} // namespace

TEST_F (EmbeddedBrowser, LoadsAPageInsideTheWindowAndShowsTheOfflineDialogWhenEverythingIsDown)
{
    auto service = std::make_unique<LocalService>();
    service->useForThisProcess();
    PageServer pages (gradientPage);

    show (pages.url());
    ASSERT_TRUE (dispatchUntil ([&] { return loaded.contains (pages.url()); }, 30000)) << failed.joinIntoString ("; ");
    EXPECT_TRUE (view->webView.hasBrowser());
    EXPECT_EQ (engineProcesses().size(), 1u);
    EXPECT_TRUE (failed.isEmpty()) << failed.joinIntoString ("; ");

    // The page, not a blank: the gradient and the heading's yellow inside the browser's rectangle. The
    // engine draws it a moment after it reports the load, and may draw it in parts.
    juce::Image page;
    dispatchUntil ([&]
    {
        page = screenshot ("web-page-loaded").getClippedImage (webViewBounds());
        return countColours (page) > 8 && page.getPixelAt (20, 200).getRed() > 150
               && page.getPixelAt (660, 200).getBlue() > 150;
    }, 20000);
    ASSERT_TRUE (page.isValid());
    EXPECT_GT (countColours (page), 8);
    EXPECT_GT (page.getPixelAt (20, 200).getRed(), 150) << "left end of the gradient";
    EXPECT_GT (page.getPixelAt (660, 200).getBlue(), 150) << "right end of the gradient";
    EXPECT_FALSE (view->noInternetDialog.isVisible());

    // Leaving releases the browser, and its process ends.
    view->setVisible (false);
    EXPECT_FALSE (view->webView.hasBrowser());
    EXPECT_TRUE (dispatchUntil ([] { return engineProcesses().empty(); }, 10000));

    // Only the page's server gone, the machine online: the message with Back above, not an empty page.
    pages.stop();
    show (pages.url());
    ASSERT_TRUE (dispatchUntil ([&] { return view->noInternetDialog.isVisible(); }, 30000)) << loaded.joinIntoString ("; ");
    EXPECT_EQ (view->noInternetDialog.messageTextEditor.getText(), getLocalisedText ("web_404"));
    EXPECT_FALSE (view->webView.isVisible());
    EXPECT_TRUE (view->backButton.isShowing());
    EXPECT_TRUE (dispatchUntil ([] { return engineProcesses().empty(); }, 10000));
    const auto failedOnline = screenshot ("web-page-failed-online").getClippedImage (webViewBounds().reduced (4).withTrimmedTop (10));
    EXPECT_TRUE (showsScreenBackground (failedOnline)) << "the screen's background, not an empty white page";

    // Everything down: the page cannot load and the connectivity test fails.
    service = nullptr;
    loaded.clear();
    show (pages.url());
    ASSERT_TRUE (dispatchUntil ([&] { return view->noInternetDialog.isVisible(); }, 30000)) << loaded.joinIntoString ("; ");
    EXPECT_EQ (view->noInternetDialog.messageTextEditor.getText(), getLocalisedText ("RES_FAIL_CONNECTION"));
    EXPECT_FALSE (failed.isEmpty());
    EXPECT_FALSE (loaded.contains (pages.url())) << "a failed page is no loaded page";
    // The engine draws its error page a moment after it reports the failure, and the page is then replaced;
    // the engine's view never takes its place over the screen, which shows its own background throughout:
    // three captures in a row, with the message loop run between them.
    juce::Image offline;
    int plainCaptures = 0;
    dispatchUntil ([&]
    {
        offline = screenshot ("web-page-offline").getClippedImage (webViewBounds().reduced (4).withTrimmedTop (10));
        plainCaptures = showsScreenBackground (offline) ? plainCaptures + 1 : 0;
        return plainCaptures == 3;
    }, 20000);
    EXPECT_TRUE (showsScreenBackground (offline)) << "the screen's background, not the engine's error page or an empty page";

    window = nullptr;
    EXPECT_TRUE (dispatchUntil ([] { return engineProcesses().empty(); }, 10000));
}

TEST_F (EmbeddedBrowser, HidingWhileTheBrowserStartsLeavesNothingRunning)
{
    PageServer pages (gradientPage);
    show (pages.url());
    EXPECT_TRUE (view->webView.hasBrowser());
    view->setVisible (false);
    EXPECT_FALSE (view->webView.hasBrowser());
    dispatchUntil ([] { return false; }, 300);
    EXPECT_TRUE (loaded.isEmpty());
    EXPECT_TRUE (dispatchUntil ([] { return engineProcesses().empty(); }, 10000));
}

TEST_F (EmbeddedBrowser, ABrowserWhosePageKeepsItBusyIsReleasedWhenTheScreenHides)
{
    PageServer pages (busyPage);
    show (pages.url());
    ASSERT_TRUE (dispatchUntil ([&] { return loaded.contains (pages.url()); }, 30000)) << failed.joinIntoString ("; ");

    view->setVisible (false);
    EXPECT_TRUE (dispatchUntil ([] { return engineProcesses().empty(); }, 10000))
        << "the browser's process runs on";
}

TEST_F (EmbeddedBrowser, EveryVisitGivesBackTheDescriptorsItTook)
{
    PageServer pages (gradientPage);
    std::vector<int> descriptors;

    for (int visit = 0; visit < 20; ++visit)
    {
        ASSERT_NO_FATAL_FAILURE (showLoaded (pages.url()));
        ASSERT_NO_FATAL_FAILURE (leave());
        loaded.clear();
        descriptors.push_back (countOpenDescriptors());
    }

    EXPECT_EQ (descriptors.back(), descriptors.front()) << "after the first visit and after the twentieth";
}

TEST_F (EmbeddedBrowser, NoThreadOfTheApplicationOrOfTheEngineSpinsWhileAStaticPageShows)
{
    PageServer pages (gradientPage);
    ASSERT_NO_FATAL_FAILURE (showLoaded (pages.url()));
    const auto engine = view->webView.getEngineProcessId();
    ASSERT_GT (engine, 0);

    // This thread runs the test and the message loop between its looks.
    auto processes = processTree (engine);
    processes.push_back (std::stoi (std::filesystem::read_symlink ("/proc/self").string()));
    const auto thisThread = std::filesystem::read_symlink ("/proc/thread-self"); // pid/task/tid
    SleepWatch watch (processes, thisThread.begin()->string() + "/" + thisThread.filename().string());

    EXPECT_TRUE (dispatchUntil ([&] { return watch.everyThreadHasSlept(); }, 20000))
        << "never seen asleep: " << watch.neverAsleep();
    EXPECT_EQ (view->webView.getEngineProcessId(), engine);
}

TEST_F (EmbeddedBrowser, KeepsItsProfileInTheDataFolder)
{
    // A page that keeps a cookie and something in its storage for a day.
    PageServer pages ("<html><body style='background:#204060'><script>document.cookie = 'visit=1; max-age=86400';"
                      "localStorage.setItem ('visit', '1');</script></body></html>");
    const TemporaryDirectory home;
    const ScopedEnvironment dataHome ("XDG_DATA_HOME", (home.path() / "data").string());
    const ScopedEnvironment cacheHome ("XDG_CACHE_HOME", (home.path() / "cache").string());

    ASSERT_NO_FATAL_FAILURE (showLoaded (pages.url()));
    ASSERT_NO_FATAL_FAILURE (leave());

    const auto profile = juce::File (view->webView.getUserDataFolder()).getChildFile (browserProfileFolderName);
    EXPECT_TRUE (profile.getChildFile ("Cookies").existsAsFile()) << profile.getFullPathName();
    EXPECT_FALSE (std::filesystem::exists (home.path() / "data" / "webkitgtk")) << "the engine's default profile";
    EXPECT_FALSE (std::filesystem::exists (home.path() / "cache" / "webkitgtk")) << "the engine's default cache";
}

TEST_F (EmbeddedBrowser, ARightClickOnThePageOpensNoMenu)
{
    // The page sees the click's menu event and then loads itself again, which the engine reports after anything
    // it did with the click: a menu of its own would be on the screen by then.
    PageServer pages ("<html><body style='background:#204060;height:100%'><script>"
                      "document.addEventListener ('contextmenu', function () {"
                      " setTimeout (function () { location.search = '?after'; }, 0); });</script></body></html>");
    ASSERT_NO_FATAL_FAILURE (showLoaded (pages.url()));
    const auto engine = view->webView.getEngineProcessId();
    const auto centre = view->webView.getScreenBounds().getCentre();

    WindowObserver observer (std::getenv ("DISPLAY"));
    window->toFront (false);
    // Not --sync: it waits for a move, and the pointer may stand there already.
    ASSERT_EQ (runToEnd ("xdotool", { "mousemove", std::to_string (centre.x), std::to_string (centre.y), "click", "3" }).exitCode, 0);
    ASSERT_TRUE (dispatchUntil ([&] { return loaded.contains (pages.url() + "?after"); }, 30000)) << "the page saw no right click";

    for (const auto shown : observer.windowsWith ("_NET_WM_PID", engine))
    {
        const auto state = observer.stateOf (shown);
        EXPECT_FALSE (state.viewable && state.overrideRedirect) << "a menu of " << state.width << " x " << state.height;
    }
}

TEST_F (EmbeddedBrowser, AnEngineThatCrashesShowsTheScreensMessageAndIsCollected)
{
    LocalService service;
    service.useForThisProcess();
    PageServer pages (gradientPage);
    ASSERT_NO_FATAL_FAILURE (showLoaded (pages.url()));

    ::kill (view->webView.getEngineProcessId(), SIGSEGV);
    ASSERT_TRUE (dispatchUntil ([&] { return view->noInternetDialog.isVisible(); }, 30000));
    EXPECT_EQ (view->noInternetDialog.messageTextEditor.getText(), getLocalisedText ("web_404"));
    EXPECT_TRUE (failed.contains (WebView2Host::engineEndedStatus)) << failed.joinIntoString ("; ");
    EXPECT_TRUE (dispatchUntil ([] { return engineProcesses().empty(); }, 10000)) << "the crashed engine is not collected";
}

TEST_F (EmbeddedBrowser, AnEngineThatHangsIsEndedAndShowsTheScreensMessage)
{
    LocalService service;
    service.useForThisProcess();
    WebView2Host::setAnswerTimeoutMs (300);
    PageServer pages (gradientPage);
    ASSERT_NO_FATAL_FAILURE (showLoaded (pages.url()));

    // Stopped, the engine reads nothing and answers nothing, as a hung one.
    const auto engine = view->webView.getEngineProcessId();
    ::kill (engine, SIGSTOP);
    ASSERT_TRUE (dispatchUntil ([&] { return view->noInternetDialog.isVisible(); }, 30000));
    EXPECT_TRUE (failed.contains (WebView2Host::engineSilentStatus)) << failed.joinIntoString ("; ");
    EXPECT_TRUE (dispatchUntil ([] { return engineProcesses().empty(); }, 10000)) << "the hung engine runs on";
}
