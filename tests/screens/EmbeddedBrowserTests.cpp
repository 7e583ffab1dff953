// The embedded browser for real: WebKit in its own process under the test display. The web page screen in a
// window on the desktop loads a page from a local server, the page shows inside the window, a stopped server
// and service bring up the offline dialog, and the browser's process ends when the screen hides and when the
// window goes. This program is also the browser's process, as the application is (see main below).
#include "screens/webstore/ZORVAWebStoreView.h"

#include "platform/ProcessLifetime.h"
#include "ui/layout/LayoutRectangles.h"
#include "ui/skin/SkinImages.h"

#include "ChildProcess.h"
#include "LocalService.h"
#include "PageServer.h"
#include "ProcessFiles.h"
#include "ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

using namespace tessary;
using namespace tessary::test;
using namespace std::chrono_literals;

namespace
{
/** The processes whose parent is this process and whose command line names `argument`. */
int countChildProcessesWith (const std::string& argument)
{
    const auto self = std::filesystem::read_symlink ("/proc/self").string();
    int count = 0;

    for (const auto& entry : std::filesystem::directory_iterator ("/proc"))
    {
        std::ifstream statFile (entry.path() / "stat");
        std::string pid, name, state, parent;
        if (! (statFile >> pid >> name >> state >> parent) || parent != self)
            continue;

        count += readProcessFile (entry.path() / "cmdline").find (argument) != std::string::npos;
    }
    return count;
}

constexpr const char* browserProcessArgument = "--juce-gtkwebkitfork-child";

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
    juce::ValueTree appState = createAppState();
    std::unique_ptr<juce::DocumentWindow> window;
    ZORVAWebStoreView* view = nullptr;
    juce::StringArray loaded, failed;

    void SetUp() override
    {
        GuiTest::SetUp();
        if (IsSkipped())
            return;
        if (! WebView2Component::isBrowserAvailable())
            GTEST_SKIP() << "the web engine's libraries are not installed";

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
    EXPECT_EQ (countChildProcessesWith (browserProcessArgument), 1);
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
    EXPECT_TRUE (dispatchUntil ([] { return countChildProcessesWith (browserProcessArgument) == 0; }, 10000));

    // Only the page's server gone, the machine online: the message with Back above, not an empty page.
    pages.stop();
    show (pages.url());
    ASSERT_TRUE (dispatchUntil ([&] { return view->noInternetDialog.isVisible(); }, 30000)) << loaded.joinIntoString ("; ");
    EXPECT_EQ (view->noInternetDialog.messageTextEditor.getText(), getLocalisedText ("web_404"));
    EXPECT_FALSE (view->webView.isVisible());
    EXPECT_TRUE (view->backButton.isShowing());
    EXPECT_TRUE (dispatchUntil ([] { return countChildProcessesWith (browserProcessArgument) == 0; }, 10000));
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
    EXPECT_TRUE (dispatchUntil ([] { return countChildProcessesWith (browserProcessArgument) == 0; }, 10000));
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
    EXPECT_TRUE (dispatchUntil ([] { return countChildProcessesWith (browserProcessArgument) == 0; }, 10000));
}

TEST_F (EmbeddedBrowser, ABrowserWhosePageKeepsItBusyIsReleasedWhenTheScreenHides)
{
    PageServer pages (busyPage);
    show (pages.url());
    ASSERT_TRUE (dispatchUntil ([&] { return loaded.contains (pages.url()); }, 30000)) << failed.joinIntoString ("; ");

    view->setVisible (false);
    EXPECT_TRUE (dispatchUntil ([] { return countChildProcessesWith (browserProcessArgument) == 0; }, 10000))
        << "the browser's process runs on";
}

// This program is started again by the browser as its own process, as the application is.
int main (int argc, char** argv)
{
    if (argc >= 2 && std::strcmp (argv[1], browserProcessArgument) == 0)
    {
        platform::endWithParentProcess();
        return juce::JUCEApplicationBase::main (argc, (const char**) argv);
    }

    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
