// The account screen in the running application, driven with real clicks under the test display against the
// local service: the EQ choices reach the session file the game side reads, a refused profile change keeps the
// previous profile, a refresh without the service says so, a dismissed in-app message stays dismissed, an
// in-app message's web page opens over no empty area, its engine keeps its profile in the data folder until the
// next start and ends with the application, even killed, and help without a browser to open it says so.
#include "core/AppInfo.h"
#include "library/session/SessionFile.h"
#include "state/AppKeys.h"
#include "state/UserDataFile.h"

#include "ChildProcess.h"
#include "LocalService.h"
#include "PageServer.h"
#include "ProcessFiles.h"
#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"
#include "WebOffer.h"
#include "X11Windows.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

using namespace tessary;
using tessary::test::ChildProcess;
using tessary::test::eventually;
using tessary::test::isRunning;
using tessary::test::processTree;
using tessary::test::LocalService;
using tessary::test::PageServer;
using tessary::test::runToEnd;
using tessary::test::ScopedEnvironment;
using tessary::test::TemporaryDirectory;
using tessary::test::isCallToActionBlue;
using tessary::test::offerPage;
using tessary::test::webPageMessage;
using tessary::test::geometryValue;
using tessary::test::windowInfo;
using tessary::test::windowsOf;
using namespace std::chrono_literals;

namespace
{
constexpr const char* windowTitle = "Tessary Brevanko ZORVA Edition";

bool isViewable (const std::string& info) { return info.find ("Map State: IsViewable") != std::string::npos; }

/** The first value of `key` met anywhere in `value`, as text; empty when there is none. */
juce::String findText (const juce::var& value, const juce::Identifier& key)
{
    if (auto* object = value.getDynamicObject())
    {
        if (object->hasProperty (key))
            return object->getProperty (key).toString();
        for (const auto& property : object->getProperties())
            if (const auto found = findText (property.value, key); found.isNotEmpty())
                return found;
    }
    if (auto* array = value.getArray())
        for (const auto& element : *array)
            if (const auto found = findText (element, key); found.isNotEmpty())
                return found;
    return {};
}

bool isBright (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; }

/** A thin white outline drawn between pixel rows shows half as bright. */
bool isOutlineGrey (juce::Colour c) { return c.getRed() > 110 && c.getGreen() > 120 && c.getBlue() > 130; }

/** Whether a pixel of column `x` between rows `y` - 1 and `y` + 2 meets `test`: outlines are drawn between rows. */
template <typename Test>
bool nearRow (const juce::Image& image, int x, int y, Test test)
{
    for (int row = y - 1; row <= y + 2; ++row)
        if (image.isValid() && test (image.getPixelAt (x, row)))
            return true;
    return false;
}

/** Whether the headphone list covers the row centred on `y`: its own dark grey left of the rows' arrows. */
bool showsListRowAt (const juce::Image& image, int y)
{
    if (! image.isValid())
        return false;
    const auto c = image.getPixelAt (300, y);
    return std::abs (c.getRed() - 0x1a) < 8 && std::abs (c.getGreen() - 0x1a) < 8 && std::abs (c.getBlue() - 0x1a) < 8;
}

/** Whether the list row centred on `y` carries a brand's arrow (models have none). */
bool showsArrowAt (const juce::Image& image, int y)
{
    for (int row = y - 6; row <= y + 6; ++row)
        for (int x = 316; x <= 334; ++x)
            if (image.isValid() && image.getPixelAt (x, row).getBrightness() > 0.6f)
                return true;
    return false;
}

/** Whether the profile selector's outline shows: the account has profiles and the screen is the account screen. */
bool showsProfileSelector (const juce::Image& image) { return nearRow (image, 100, 135, isBright); }

/** Whether the confirmation screen's headphone card shows: its teal, where the account screen has its dark
    background left of the in-app message panel. */
bool showsConfirmationCard (const juce::Image& image)
{
    if (! image.isValid())
        return false;
    const auto c = image.getPixelAt (480, 110);
    return c.getRed() < 80 && c.getGreen() > 80 && c.getBlue() > 100;
}

/** The error dialog's red below the column's controls, above its first line of text. */
bool showsErrorDialog (const juce::Image& image)
{
    if (! image.isValid())
        return false;
    const auto c = image.getPixelAt (300, 290);
    return c.getRed() > 150 && c.getGreen() < 80;
}

/** The forced-update dialog's red top third at the middle of the window, where the preset selector's outline
    runs otherwise. */
bool showsForcedUpdateDialog (const juce::Image& image)
{
    if (! image.isValid())
        return false;
    const auto c = image.getPixelAt (359, 205);
    return c.getRed() > 150 && c.getGreen() < 80 && c.getBlue() < 110;
}

/** The runs of bright pixels along row `y` from `fromX`, as [start, end) pairs: the outlines of boxes. */
std::vector<std::pair<int, int>> brightRuns (const juce::Image& image, int y, int fromX = 0,
                                            bool (*test) (juce::Colour) = isBright)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = fromX; x < image.getWidth(); ++x)
    {
        if (! test (image.getPixelAt (x, y)))
            continue;
        const auto start = x;
        while (x < image.getWidth() && test (image.getPixelAt (x, y)))
            ++x;
        runs.emplace_back (start, x);
    }
    return runs;
}

/** The left edge of the refresh button's pill: its top outline is the first long run right of the headline's
    start; -1 when there is none. */
int refreshButtonX (const juce::Image& image)
{
    for (int y = 91; y <= 94; ++y)
        for (const auto& [start, end] : brightRuns (image, y, 150, isOutlineGrey))
            if (end - start > 20 && start < 500)
                return start;
    return -1;
}

/** The middle of the footer's help link: its pill's top outline is the first long run right of the version
    label, on the rows just above the footer's texts; (0, 0) when there is none. */
juce::Point<int> helpLinkCentre (const juce::Image& image)
{
    for (int y = 474; image.isValid() && y <= 480; ++y)
        for (const auto& [start, end] : brightRuns (image, y, 480, isOutlineGrey))
            if (end - start > 20)
                return { (start + end) / 2, 485 };
    return {};
}

/** The link dialog's opaque red at its left end, over the headline of the account screen. */
bool showsLinkFailureDialog (const juce::Image& image)
{
    if (! image.isValid())
        return false;
    const auto c = image.getPixelAt (92, 100);
    return c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() < 100;
}

/** The window's pixels inside `area`, for comparing what two screenshots show there. */
juce::Image regionOf (const juce::Image& image, juce::Rectangle<int> area)
{
    return image.isValid() ? image.getClippedImage (area).createCopy() : juce::Image();
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

/** The middle of the call-to-action button in the in-app panel (the column right of x 518), or (0, 0). */
juce::Point<int> findCallToAction (const juce::Image& image)
{
    juce::Rectangle<int> button;
    for (int y = 100; image.isValid() && y < 480; ++y)
        for (int x = 520; x < 710; ++x)
            if (isCallToActionBlue (image.getPixelAt (x, y).getARGB()))
                button = button.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : button.getUnion ({ x, y, 1, 1 });
    return button.getCentre();
}

bool showsOfferPage (const juce::Image& image)
{
    if (! image.isValid())
        return false;
    const auto c = image.getPixelAt (360, 300);
    return c.getGreen() > 100 && c.getRed() < 60 && c.getBlue() < 90;
}

/** The share of the web page's rectangle (17, 57, 686, 438) that is white or the light grey of the engine's
    toolkit: neither screen draws more than its thin texts and outlines there. */
float emptyShareOfPageArea (const juce::Image& image)
{
    int bright = 0, all = 0;
    for (int y = 57; y < 57 + 438; y += 3)
        for (int x = 17; x < 17 + 686; x += 3)
        {
            const auto c = image.getPixelAt (x, y);
            bright += c.getRed() >= 0xe0 && c.getGreen() >= 0xe0 && c.getBlue() >= 0xe0;
            ++all;
        }
    return (float) bright / (float) all;
}

class AccountApplication : public ::testing::Test
{
protected:
    std::unique_ptr<LocalService> service = std::make_unique<LocalService>();
    TemporaryDirectory root;
    ScopedEnvironment dataRoot { "TESSARY_DATA_ROOT", (root.path() / "data").string() };
    std::unique_ptr<ChildProcess> application;

    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
        service->useForThisProcess();
    }

    void TearDown() override
    {
        if (application != nullptr)
            quit();
    }

    /** Starts the application and waits until the account screen shows the account's profiles. */
    void startOnTheAccountScreen()
    {
        application = std::make_unique<ChildProcess> (TESSARY_APPLICATION, std::vector<std::string> {});
        ASSERT_TRUE (eventually ([&]
        {
            const auto info = windowInfo (mainWindow());
            return isViewable (info) && geometryValue (info, "Width") == 720;
        }, 30s)) << "no window";
        // The profile selector's outline shows once the profile list is in.
        ASSERT_TRUE (eventually ([&] { return showsProfileSelector (screenshot ("waiting")); }, 30s))
            << "no profile selector";
    }

    void quit()
    {
        runToEnd ("kill", { "-INT", std::to_string (application->getProcessId()) });
        application->wait();
        application = nullptr;
    }

    std::string mainWindow() const
    {
        for (const auto& window : windowsOf (application->getProcessId()))
        {
            const auto info = windowInfo (window);
            if (isViewable (info) && geometryValue (info, "Width") == 720 && info.find (windowTitle) != std::string::npos)
                return window;
        }
        return {};
    }

    /** Starts the application with an in-app message that opens `pages`, opens it, and waits until it shows. */
    void openThePage (const PageServer& pages)
    {
        service->set (LocalService::object ({ { "in_app_messages", juce::Array<juce::var> { webPageMessage (pages.url()) } } }));
        ASSERT_NO_FATAL_FAILURE (startOnTheAccountScreen());

        juce::Point<int> callToAction;
        ASSERT_TRUE (eventually ([&] { return ! (callToAction = findCallToAction (screenshot ("web-offer"))).isOrigin(); }, 20s))
            << "no in-app panel";
        ASSERT_NO_FATAL_FAILURE (click (callToAction.x, callToAction.y));
        ASSERT_TRUE (eventually ([&] { return showsOfferPage (screenshot ("web-page")); }, 60s)) << "the page did not show";
    }

    /** The processes the application has started for its page: its engine and what the engine started. */
    std::vector<int> pageEngineProcesses() const
    {
        auto tree = processTree (application->getProcessId());
        tree.erase (tree.begin());
        return tree;
    }

    /** A left click at (x, y) of the main window, as a user makes it. */
    void click (int x, int y) const
    {
        // The main window is made anew when it turns opaque: a moment without it is waited out.
        std::string window;
        ASSERT_TRUE (eventually ([&] { return ! (window = mainWindow()).empty(); }, 10s));
        runToEnd ("xdotool", { "windowraise", window });
        ASSERT_EQ (runToEnd ("xdotool", { "mousemove", "--window", window, std::to_string (x), std::to_string (y) }).exitCode, 0);
        juce::Thread::sleep (150);
        ASSERT_EQ (runToEnd ("xdotool", { "click", "1" }).exitCode, 0);
        juce::Thread::sleep (400);
    }

    /** Clicks the item at (x, y) of a pop-up menu that has just been found on the display. */
    static void clickMenuItem (int x, int y)
    {
        runToEnd ("xdotool", { "mousemove", std::to_string (x), std::to_string (y) });
        // A menu ignores a button released within 250 ms of its making; counted from when its window was
        // found, this pause always covers that, however slow the machine.
        juce::Thread::sleep (300);
        runToEnd ("xdotool", { "click", "1" });
    }

    /** What the main window shows now; also saved as `name`.png in the test's working folder for review. */
    juce::Image screenshot (const std::string& name) const
    {
        const auto dump = (root.path() / "window.xwd").string();
        const auto file = std::filesystem::current_path() / ("account-e2e-" + name + ".png");
        const auto window = mainWindow();
        // xwd reads the screen: the window goes above other tests' windows on the shared display first.
        if (! window.empty())
            runToEnd ("xdotool", { "windowraise", window });
        if (window.empty() || runToEnd ("xwd", { "-silent", "-id", window, "-out", dump }).exitCode != 0
            || runToEnd ("convert", { "xwd:" + dump, file.string() }).exitCode != 0)
            return {};
        return juce::ImageFileFormat::loadFrom (juce::File (file.string()));
    }

    juce::String sessionValue (const juce::Identifier& key) const
    {
        return findText (library::loadSessionFile (library::getProgramDataFilePath (library::sessionFileName)), key);
    }

    static juce::ValueTree savedUserData() { return UserDataFile (UserDataFile::getDefaultFile(), {}).load(); }

    /** The window of this application that appeared since `before` (a pop-up menu), or none. */
    std::string newWindowSince (const std::vector<std::string>& before) const
    {
        for (const auto& window : windowsOf (application->getProcessId()))
            if (std::find (before.begin(), before.end(), window) == before.end() && isViewable (windowInfo (window)))
                return window;
        return {};
    }

    /** Clicks the selector at (x, y) until its pop-up menu opens (a click that another test's window took on
        the shared display is made again); the menu's window, or none. */
    std::string openMenuAt (int x, int y) const
    {
        const auto before = windowsOf (application->getProcessId());
        std::string menu;
        eventually ([&]
        {
            click (x, y);
            return eventually ([&] { return ! (menu = newWindowSince (before)).empty(); }, 3s);
        }, 30s);
        return menu;
    }
};

TEST_F (AccountApplication, HeadsetAndPresetChoicesReachTheSessionFile)
{
    startOnTheAccountScreen();
    screenshot ("profiles");

    // The headphone-EQ selector's own pop-up: "NONE", then the brands; AKG is the first, and its first model
    // is the K240 Studio, whose headset id (129) differs from its row (1).
    // Each click waits for the list to show what it leads to: the list open, then AKG's first model in the row
    // below AKG, where the next brand was.
    constexpr int akgRow = 234 + 32 + 16, firstModelRow = 234 + 64 + 16;
    click (80, 215);
    ASSERT_TRUE (eventually ([&] { return showsListRowAt (screenshot ("hpeq-list"), firstModelRow); }, 20s))
        << "no headphone list";
    click (100, akgRow);
    ASSERT_TRUE (eventually ([&]
    {
        const auto image = screenshot ("hpeq-akg");
        return showsListRowAt (image, firstModelRow) && ! showsArrowAt (image, firstModelRow);
    }, 20s)) << "AKG's models are not listed";
    click (100, firstModelRow);
    ASSERT_TRUE (eventually ([&] { return sessionValue (library::sessionKeys::currentHpeqId) == "129"; }, 20s))
        << sessionValue (library::sessionKeys::currentHpeqId);

    // The choice is stored before the confirmation screen shows; the account link does nothing on the account screen.
    ASSERT_TRUE (eventually ([&] { return showsConfirmationCard (screenshot ("confirmation")); }, 20s))
        << "no confirmation screen";

    // From the confirmation screen back to the account screen through the account link.
    click (650, 39);
    ASSERT_TRUE (eventually ([&] { return showsProfileSelector (screenshot ("back")); }, 20s));

    // The preset selector is the second box of the EQ row; its menu lists None, Bass Boost, Bright Mode, Voice Mode.
    auto boxes = brightRuns (screenshot ("eq-row"), 231, 40);
    for (int y = 230; boxes.size() < 2 && y <= 233; ++y)
        boxes = brightRuns (screenshot ("eq-row"), y, 40);
    ASSERT_GE (boxes.size(), 2u);
    const auto menu = openMenuAt (boxes[1].first + 40, 215);
    ASSERT_FALSE (menu.empty()) << "no preset menu";
    const auto info = windowInfo (menu);
    const auto top = geometryValue (info, "Absolute upper-left Y"), height = geometryValue (info, "Height");
    const auto left = geometryValue (info, "Absolute upper-left X");
    clickMenuItem (left + 40, top + height * 5 / 8);

    ASSERT_TRUE (eventually ([&] { return sessionValue (library::sessionKeys::currentPresetEqId) == "2"; }, 20s))
        << sessionValue (library::sessionKeys::currentPresetEqId);
    EXPECT_EQ (sessionValue (library::sessionKeys::currentHpeqId), "129");

    quit();
    EXPECT_EQ ((int) savedUserData()[AppStateKeys::CURR_HPEQ_ID], 129);
    EXPECT_EQ ((int) savedUserData()[AppStateKeys::CURR_PRESET_EQ_ID], 2);
}

TEST_F (AccountApplication, AProfileNamedWithACharacterBeyondTheBasicPlaneShowsItOnce)
{
    // The service sends the name's U+1F3A7 as the escape pair "\ud83c\udfa7"; no face of the edition has
    // it, so the selector shows one fallback glyph before "Phones" (see the screenshot).
    const auto name = std::string ("\xF0\x9F\x8E\xA7 Phones");
    service->set (LocalService::object ({ { "profiles", juce::Array<juce::var> { juce::String::fromUTF8 (name.c_str()) } } }));
    startOnTheAccountScreen();
    screenshot ("profile-name-beyond-the-basic-plane");

    quit();
    const auto profiles = savedUserData()[AppStateKeys::ProfileArray];
    ASSERT_EQ (profiles.size(), 1);
    EXPECT_EQ (profiles[0]["name"].toString().toStdString(), name);
}

TEST_F (AccountApplication, RefusedProfileChangeKeepsThePreviousProfileAndShowsTheError)
{
    service->phoneFinishedOnboarding ("Second");
    service->fail ({ { "endpoint", "v1.0/hrtf-info-update" }, { "mode", "codes" }, { "part", "update_hrtf_selection_info" },
                     { "part_status_code", 500 }, { "part_return_code", 2 }, { "exec_id", "SUP-4242" } });
    startOnTheAccountScreen();

    // The profile selector's menu lists Profile1 then Second (the current one): choose Profile1.
    const auto menu = openMenuAt (100, 152);
    ASSERT_FALSE (menu.empty()) << "no profile menu";
    const auto info = windowInfo (menu);
    clickMenuItem (geometryValue (info, "Absolute upper-left X") + 40,
                   geometryValue (info, "Absolute upper-left Y") + geometryValue (info, "Height") / 4);

    // The same address also takes the library's on-file reports: only selection requests count.
    const auto selections = [&]
    {
        juce::Array<juce::var> found;
        for (const auto& request : service->requestsTo ("v1.0/hrtf-info-update"))
            if (request["body"].toString().contains ("update_hrtf_selection_info"))
                found.add (request);
        return found;
    };
    ASSERT_TRUE (eventually ([&] { return selections().size() >= 1; }, 20s));
    // The error shows below the column's controls, in red.
    ASSERT_TRUE (eventually ([&] { return showsErrorDialog (screenshot ("profile-refused")); }, 20s)) << "no error dialog";

    juce::Thread::sleep (1500);
    const auto updates = selections();
    ASSERT_EQ (updates.size(), 1) << "the previous profile is put back without a request";
    EXPECT_TRUE (updates[0]["body"].toString().contains ("img-0001")) << updates[0]["body"].toString();

    quit();
    EXPECT_EQ ((int) savedUserData()[AppStateKeys::CurrentHRTFIndexProfiles], 1) << "still the second profile";
}

TEST_F (AccountApplication, RefreshWithTheServiceStoppedSaysThereIsNoConnection)
{
    startOnTheAccountScreen();
    int buttonX = -1;
    ASSERT_TRUE (eventually ([&] { return (buttonX = refreshButtonX (screenshot ("before-refresh"))) > 150; }, 20s));
    ASSERT_LT (buttonX, 500);

    service = nullptr;
    click (buttonX + 20, 102);
    ASSERT_TRUE (eventually ([&] { return showsErrorDialog (screenshot ("no-internet")); }, 60s)) << "no error dialog";
}

TEST_F (AccountApplication, DismissedInAppMessageStaysDismissedAfterARestart)
{
    startOnTheAccountScreen();
    // The service's message: a panel at x 518 from y 100 with a blue outline.
    // The outline is drawn at alpha between pixel rows: blue well above red, whatever its strength.
    const auto isOutline = [] (juce::Colour c) { return c.getBlue() > 100 && c.getBlue() > 3 * c.getRed() && c.getGreen() > 40 && c.getGreen() < 110; };
    juce::Image image;
    ASSERT_TRUE (eventually ([&] { image = screenshot ("in-app"); return nearRow (image, 560, 100, isOutline); }, 20s))
        << "no in-app panel";

    int bottom = 100;
    for (int y = 101; y < 480; ++y)
        if (isOutline (image.getPixelAt (612, y)) || isOutline (image.getPixelAt (611, y)))
            bottom = y;
    click (612, bottom - 15); // the dismiss button, 5 above the panel's bottom and 20 high

    ASSERT_TRUE (eventually ([&] { return ! nearRow (screenshot ("dismissed"), 560, 100, isOutline); }, 10s));
    quit();
    const auto dismissed = juce::JSON::toString (savedUserData()[AppStateKeys::InAppMessagesDismissed], true);
    EXPECT_TRUE (dismissed.contains ("msg-0001")) << dismissed;

    startOnTheAccountScreen();
    juce::Thread::sleep (2000);
    EXPECT_FALSE (nearRow (screenshot ("after-restart"), 560, 100, isOutline));
}
TEST_F (AccountApplication, AnUpdateTurnedRequiredWhileTheScreenShowsAppearsAndTheWindowIsFreeOnceTheInstallerRuns)
{
    // An optional update first: the banner, the same message as the required one that follows.
    const auto marker = root.path() / "installer-ran.txt";
    ScopedEnvironment installerMarker { "TESSARY_INSTALLER_MARKER", marker.string() };
    service->set (LocalService::object ({ { "software_update", LocalService::object ({ { "latest_release_version", "2.4.0.0" },
                                                                                         { "message", "Version 2.4 is available" } }) } }));
    startOnTheAccountScreen();
    int buttonX = -1;
    ASSERT_TRUE (eventually ([&] { return (buttonX = refreshButtonX (screenshot ("update-banner"))) > 150; }, 20s));
    EXPECT_FALSE (showsForcedUpdateDialog (screenshot ("update-banner")));

    // The service now requires it; the user refreshes on the account screen and goes nowhere else.
    service->set (LocalService::object ({ { "software_update", LocalService::object ({ { "force_update", true } }) } }));
    click (buttonX + 20, 102);
    ASSERT_TRUE (eventually ([&] { return showsForcedUpdateDialog (screenshot ("update-required")); }, 30s))
        << "the required update did not show on the screen that was showing";

    // Update now: the installer downloads and runs; the dialog and its haze go, and the header says what follows.
    click (359, 297);
    ASSERT_TRUE (eventually ([&] { return std::filesystem::exists (marker); }, 60s)) << "the installer did not run";
    ASSERT_TRUE (eventually ([&] { return ! showsForcedUpdateDialog (screenshot ("installer-running")); }, 20s));
    EXPECT_TRUE (showsProfileSelector (screenshot ("installer-running"))) << "the screen shows without the haze";

    // The window takes clicks again: the refresh reaches the service.
    const auto checksBefore = service->requestsTo ("status-check/v1.0").size();
    click (buttonX + 20, 102);
    EXPECT_TRUE (eventually ([&] { return service->requestsTo ("status-check/v1.0").size() > checksBefore; }, 30s))
        << "the click did not reach the refresh button";
}

TEST_F (AccountApplication, ALanguageRoundTripKeepsTheSupportIdOfTheNoConnectionText)
{
    startOnTheAccountScreen();
    int buttonX = -1;
    ASSERT_TRUE (eventually ([&] { return (buttonX = refreshButtonX (screenshot ("round-trip-start"))) > 150; }, 20s));

    service = nullptr;
    click (buttonX + 20, 102);
    ASSERT_TRUE (eventually ([&] { return showsErrorDialog (screenshot ("round-trip-english")); }, 60s)) << "no error dialog";

    // The dialog's area once it has settled (two captures alike).
    const juce::Rectangle<int> dialogArea { 43, 280, 470, 190 };
    juce::Image english;
    ASSERT_TRUE (eventually ([&]
    {
        const auto first = regionOf (screenshot ("round-trip-english"), dialogArea);
        english = regionOf (screenshot ("round-trip-english"), dialogArea);
        return sameImage (first, english);
    }, 20s));

    // The language selector's menu lists English, Japanese, Spanish, German, French: German, then English.
    const auto chooseLanguage = [&] (int row)
    {
        const auto menu = openMenuAt (658, 82);
        ASSERT_FALSE (menu.empty()) << "no language menu";
        const auto info = windowInfo (menu);
        const auto top = geometryValue (info, "Absolute upper-left Y"), height = geometryValue (info, "Height");
        runToEnd ("xdotool", { "mousemove", std::to_string (geometryValue (info, "Absolute upper-left X") + 30),
                               std::to_string (top + height * (2 * row + 1) / 10) });
        juce::Thread::sleep (150);
        runToEnd ("xdotool", { "click", "1" });
        juce::Thread::sleep (400);
    };

    chooseLanguage (3);
    ASSERT_TRUE (eventually ([&]
    {
        const auto shown = regionOf (screenshot ("round-trip-german"), dialogArea);
        return showsErrorDialog (screenshot ("round-trip-german")) && ! sameImage (shown, english);
    }, 20s)) << "the error did not change to German";

    chooseLanguage (0);
    juce::Image back;
    EXPECT_TRUE (eventually ([&]
    {
        back = regionOf (screenshot ("round-trip-back"), dialogArea);
        return sameImage (back, english);
    }, 20s)) << "back in English the error reads differently: its support id changed";
}

TEST_F (AccountApplication, AnInAppWebPageOpensOverNoEmptyArea)
{
    PageServer pages (offerPage);
    service->set (LocalService::object ({ { "in_app_messages", juce::Array<juce::var> { webPageMessage (pages.url()) } } }));
    startOnTheAccountScreen();

    juce::Point<int> callToAction;
    ASSERT_TRUE (eventually ([&] { return ! (callToAction = findCallToAction (screenshot ("web-offer"))).isOrigin(); }, 20s))
        << "no in-app panel";

    // The first page opened starts the web engine's process, which takes a while: the screen switches and the
    // page comes. Every capture meanwhile shows the account screen, the web page screen or the page, never an
    // empty area of the engine's (its toolkit's grey, a blank white page) over either screen.
    const auto window = mainWindow();
    ASSERT_FALSE (window.empty());
    runToEnd ("xdotool", { "windowraise", window });
    ASSERT_EQ (runToEnd ("xdotool", { "mousemove", "--sync", "--window", window, std::to_string (callToAction.x),
                                      std::to_string (callToAction.y), "click", "1" }).exitCode, 0);

    int captures = 0;
    juce::StringArray emptyAreas;
    const auto pageShown = eventually ([&]
    {
        const auto name = "web-page-opening-" + std::to_string (++captures);
        const auto image = screenshot (name);
        if (const auto empty = image.isValid() ? emptyShareOfPageArea (image) : 0.0f; empty > 0.1f)
            emptyAreas.add (juce::String (name) + " (" + juce::String (juce::roundToInt (100.0f * empty)) + " %)");
        return showsOfferPage (image);
    }, 60s);

    EXPECT_TRUE (pageShown) << "the page did not show";
    EXPECT_TRUE (emptyAreas.isEmpty()) << "white or grey over the screen in " << emptyAreas.joinIntoString (", ")
                                       << " of " << captures << " captures";
}

TEST_F (AccountApplication, ThePagesProfileStaysInTheDataFolderUntilTheNextStartAndItsEngineEndsWithTheApplication)
{
    // A page that keeps a cookie for a day.
    PageServer pages ("<html><head><script>document.cookie = 'visit=1; max-age=86400';</script></head>"
                      "<body style='margin:0;background:#1c7a3a'><h1 style='color:#ffe000;font-size:64px'>Offer page</h1>"
                      "</body></html>");
    ASSERT_NO_FATAL_FAILURE (openThePage (pages));
    const auto engine = pageEngineProcesses();
    ASSERT_FALSE (engine.empty()) << "no page engine runs";

    // Ended as the application ends; the system takes a killed process down a moment later.
    quit();
    for (const auto pid : engine)
        EXPECT_TRUE (eventually ([pid] { return ! isRunning (pid); }, 2s)) << "process " << pid << " outlived the application";

    const auto profile = getProgramDataFile (browserProfileFolderName);
    const auto cookies = profile.getChildFile ("Cookies");
    EXPECT_TRUE (cookies.existsAsFile()) << profile.getFullPathName();
    const auto left = profile.getChildFile ("left-by-the-last-run");
    ASSERT_TRUE (left.create());

    // The engine started ahead for the message's page makes a new profile at once.
    startOnTheAccountScreen();
    EXPECT_FALSE (left.exists()) << "the next start keeps the page's profile";
    EXPECT_FALSE (cookies.loadFileAsString().contains ("visit")) << "the next start keeps the page's cookie";
}

TEST_F (AccountApplication, AKilledApplicationLeavesNoPageEngineRunning)
{
    PageServer pages (offerPage);
    ASSERT_NO_FATAL_FAILURE (openThePage (pages));
    const auto engine = pageEngineProcesses();
    ASSERT_FALSE (engine.empty()) << "no page engine runs";

    ::kill (application->getProcessId(), SIGKILL);
    application->wait();
    application = nullptr;

    for (const auto pid : engine)
        EXPECT_TRUE (eventually ([pid] { return ! isRunning (pid); }, 20s)) << "process " << pid << " runs on";
}

TEST_F (AccountApplication, APageBusyInAScriptEndsWithinTwoSecondsOfTheApplicationKilledOrTerminated)
{
    // The offer page, drawn, and then busy for ever in a script: its renderer would not notice its engine's end.
    const std::string busyOffer = std::string (offerPage).replace (std::string (offerPage).find ("</body>"), 7,
        "<script>var frames = 0; function count () { if (++frames < 10) requestAnimationFrame (count);"
        " else setTimeout (function () { for (;;) {} }, 0); } requestAnimationFrame (count);</script></body>");

    for (const auto signal : { SIGKILL, SIGTERM })
    {
        SCOPED_TRACE (signal == SIGKILL ? "killed" : "terminated");
        PageServer pages (busyOffer);
        ASSERT_NO_FATAL_FAILURE (openThePage (pages));
        const auto processes = pageEngineProcesses();
        ASSERT_GE (processes.size(), 2u) << "no renderer runs beside the engine";

        // The application's output ends once every process that holds it has ended, the page's included.
        const auto signalled = std::chrono::steady_clock::now();
        ::kill (application->getProcessId(), signal);
        application->wait();
        application = nullptr;

        const auto allGone = eventually ([&]
        {
            return std::none_of (processes.begin(), processes.end(), [] (int pid) { return isRunning (pid); });
        }, 20s);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - signalled);
        EXPECT_TRUE (allGone) << "the page's processes run on";
        EXPECT_LE (took.count(), 2000) << "the page's processes ended " << took.count() << " ms after the signal";
    }
}

TEST_F (AccountApplication, HelpWithoutABrowserSaysSoOnTheScreenAndOnTheStandardError)
{
    // The desktop's opener as it ends where no browser is configured.
    TemporaryDirectory opener;
    const auto script = opener.path() / "xdg-open";
    std::ofstream (script) << "#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n";
    std::filesystem::permissions (script, std::filesystem::perms::owner_all);
    ScopedEnvironment path ("PATH", opener.path().string() + ":" + std::getenv ("PATH"));

    startOnTheAccountScreen();
    juce::Point<int> help;
    ASSERT_TRUE (eventually ([&] { return ! (help = helpLinkCentre (screenshot ("before-help"))).isOrigin(); }, 20s))
        << "no help link";
    ASSERT_FALSE (showsLinkFailureDialog (screenshot ("before-help")));

    click (help.x, help.y);
    EXPECT_TRUE (eventually ([&] { return showsLinkFailureDialog (screenshot ("help-not-opened")); }, 30s))
        << "no dialog";
    EXPECT_TRUE (eventually ([&] { return application->errors().find ("in the browser: xdg-open exited with status 3\n")
                                          != std::string::npos; }, 30s))
        << application->errors();
}
} // namespace
