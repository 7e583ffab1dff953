// scripts/run as a newcomer starts it, under the test display: the local service it starts offers an in-app
// message, and a click on its call to action opens the service's page inside the application's window.
#include "screens/browser/WebView2Component.h"
#include "ui/layout/LayoutRectangles.h"

#include "ChildProcess.h"
#include "ProcessFiles.h"
#include "ScopedEnvironment.h"
#include "ScreenTestSupport.h"
#include "TemporaryDirectory.h"
#include "X11Windows.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace tessary;
using namespace tessary::test;
using namespace std::chrono_literals;

namespace
{
/** The program scripts/run starts: the build folder's RelWithDebInfo application. */
const std::filesystem::path applicationOfRunScript = std::filesystem::path (TESSARY_BUILD_DIR) / "Source/app/TessaryBrevanko_artefacts"
                                                     / "RelWithDebInfo/Tessary Brevanko ZORVA Edition";

/** The light blue of the service's pages (see local_service.py). */
const juce::Colour servicePageColour { 0xffdcebf5 };

bool isViewable (const std::string& info) { return info.find ("Map State: IsViewable") != std::string::npos; }

/** The process whose parent is `parent` and that `matches` (given its program and its command line), or 0. */
template <typename Match>
int childProcess (int parent, Match matches)
{
    for (const auto& entry : std::filesystem::directory_iterator ("/proc"))
    {
        const auto name = entry.path().filename().string();
        const auto stat = statOf (entry.path());
        if (name.find_first_not_of ("0123456789") != std::string::npos || ! stat || stat->parent != parent)
            continue;
        std::error_code error;
        const auto program = std::filesystem::read_symlink (entry.path() / "exe", error);
        if (matches (program, readProcessFile (entry.path() / "cmdline")))
            return std::stoi (name);
    }
    return 0;
}

/** The share of the in-app web page's browser area that shows the service's page colour. */
float servicePageShare (const juce::Image& image)
{
    if (! image.isValid())
        return 0.0f;
    const auto pageArea = webViewBounds();
    int matching = 0, all = 0;
    for (int y = pageArea.getY(); y < pageArea.getBottom(); y += 3)
        for (int x = pageArea.getX(); x < pageArea.getRight(); x += 3)
        {
            const auto c = image.getPixelAt (x, y);
            matching += std::abs (c.getRed() - servicePageColour.getRed()) < 6
                        && std::abs (c.getGreen() - servicePageColour.getGreen()) < 6
                        && std::abs (c.getBlue() - servicePageColour.getBlue()) < 6;
            ++all;
        }
    return (float) matching / (float) all;
}

/** Whether the web page screen's one-line message shows: its red dialog centred above the page. */
bool showsFailureMessage (const juce::Image& image)
{
    if (! image.isValid())
        return false;
    const auto c = image.getPixelAt (170, 15);
    return c.getRed() > 150 && c.getGreen() < 80;
}

/** The middle of the in-app message's call-to-action button (blue #2060c0 in the panel right of x 518), or (0, 0). */
juce::Point<int> findCallToAction (const juce::Image& image)
{
    const auto isButtonBlue = [] (juce::Colour c)
    { return std::abs (c.getRed() - 0x20) < 12 && std::abs (c.getGreen() - 0x60) < 12 && std::abs (c.getBlue() - 0xc0) < 12; };

    juce::Rectangle<int> button;
    for (int y = 100; image.isValid() && y < 480; ++y)
        for (int x = 520; x < 710; ++x)
            if (isButtonBlue (image.getPixelAt (x, y)))
                button = button.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : button.getUnion ({ x, y, 1, 1 });
    return button.getCentre();
}

/** scripts/run, started with a run folder of its own and stopped with SIGTERM, which it takes as Ctrl-C: the
    application saves and quits and the script stops the local service. (Not SIGINT itself: a shell that
    starts the test in the background without job control hands the test an ignored SIGINT, and with it the
    script, which then cannot trap it.) */
class RunScript
{
public:
    explicit RunScript (const std::filesystem::path& runFolder)
        : buildDir ("TESSARY_BUILD_DIR", TESSARY_BUILD_DIR), runDir ("TESSARY_RUN_DIR", runFolder.string()),
          script ((std::filesystem::path (TESSARY_SOURCE_DIR) / "scripts" / "run").string(), {})
    {
    }

    ~RunScript() { stop(); }

    int getProcessId() const { return script.getProcessId(); }

    /** Stops the script and waits for its end (and that of everything that writes to its output); its exit
        code, or -1. */
    int stop()
    {
        if (! stopped)
        {
            stopped = true;
            ::kill (script.getProcessId(), SIGTERM);
            exitCode = script.wait().exitCode;
        }
        return exitCode;
    }

private:
    ScopedEnvironment buildDir, runDir;
    ChildProcess script;
    bool stopped = false;
    int exitCode = -1;
};
} // namespace

TEST (RunScriptEndToEnd, TheInAppMessageOpensTheServicesPageInsideTheWindow)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
    if (! WebView2Component::isBrowserAvailable())
        GTEST_SKIP() << "the web engine's libraries are not installed";
    std::error_code error;
    if (! std::filesystem::equivalent (applicationOfRunScript, TESSARY_APPLICATION, error))
        GTEST_SKIP() << "scripts/run runs the RelWithDebInfo build, and this is another";

    TemporaryDirectory root;
    BrowserRecorder browser;
    RunScript run (root.path());

    int application = 0, service = 0;
    ASSERT_TRUE (eventually ([&]
    {
        application = childProcess (run.getProcessId(), [] (const std::filesystem::path& program, const std::string&)
        {
            std::error_code error;
            return std::filesystem::equivalent (program, applicationOfRunScript, error);
        });
        service = childProcess (run.getProcessId(), [] (const std::filesystem::path&, const std::string& cmdline)
        {
            return cmdline.find ("local_service.py") != std::string::npos;
        });
        return application != 0 && service != 0;
    }, 60s)) << "scripts/run started no application or no local service";

    const auto mainWindow = [&]() -> std::string
    {
        for (const auto& window : windowsOf (application, "^Tessary Brevanko ZORVA Edition$"))
            if (const auto info = windowInfo (window); isViewable (info) && geometryValue (info, "Width") == 720)
                return window;
        return {};
    };
    const auto screenshot = [&] (const std::string& name)
    {
        const auto dump = (root.path() / "window.xwd").string();
        const auto file = std::filesystem::current_path() / ("run-script-" + name + ".png");
        const auto window = mainWindow();
        // xwd reads the screen: the window goes above other tests' windows on the shared display first.
        if (window.empty() || runToEnd ("xdotool", { "windowraise", window }).exitCode != 0
            || runToEnd ("xwd", { "-silent", "-id", window, "-out", dump }).exitCode != 0
            || runToEnd ("convert", { "xwd:" + dump, file.string() }).exitCode != 0)
            return juce::Image();
        return juce::ImageFileFormat::loadFrom (juce::File (file.string()));
    };

    // The service's own message shows in the account screen's panel with its blue call to action.
    juce::Point<int> callToAction;
    ASSERT_TRUE (eventually ([&] { return ! (callToAction = findCallToAction (screenshot ("account"))).isOrigin(); }, 60s))
        << "no in-app message";

    // Clicked until the screen changes: a click that another window took on the shared display is made again.
    juce::Image shown;
    float share = 0.0f;
    const auto pageShown = eventually ([&]
    {
        const auto window = mainWindow();
        runToEnd ("xdotool", { "windowraise", window });
        runToEnd ("xdotool", { "mousemove", "--sync", "--window", window, std::to_string (callToAction.x),
                               std::to_string (callToAction.y), "click", "1" });
        return eventually ([&] { return (share = servicePageShare (shown = screenshot ("in-app-page"))) > 0.7f; }, 20s);
    }, 90s);

    EXPECT_TRUE (pageShown) << "the service's page did not show inside the window (" << juce::roundToInt (100.0f * share)
                            << " % of the page area in its colour); see run-script-in-app-page.png";
    EXPECT_FALSE (showsFailureMessage (shown)) << "the page could not be found";
    EXPECT_TRUE (browser.addresses().empty()) << "the page opened in the desktop's browser: " << browser.addresses().front();

    // The request reached the service, with what the message asks to add about the user.
    const auto ready = juce::JSON::parse (juce::File ((root.path() / "service/service.out").string()).loadFileAsString());
    const auto log = juce::JSON::parse (juce::URL (ready["plain_base_url"].toString() + "_control/log")
                                            .readEntireTextStream());
    juce::StringArray pageRequests;
    if (const auto* requests = log["requests"].getArray())
        for (const auto& request : *requests)
            if (request["path"].toString() == "pages/offer")
                pageRequests.add (request["query"].toString());
    ASSERT_FALSE (pageRequests.isEmpty()) << juce::JSON::toString (log);
    EXPECT_TRUE (pageRequests[0].contains ("product_version=")) << pageRequests[0];

    // Stopping the script ends the application and the service with it.
    EXPECT_EQ (run.stop(), 0);
    EXPECT_TRUE (eventually ([&] { return ! isRunning (application) && ! isRunning (service); }, 20s));
}
