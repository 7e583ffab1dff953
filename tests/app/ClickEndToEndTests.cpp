// Every screen change that a click makes happens with no further input: the click meets the moment when the
// application waits for the display's answer to a question (as it does many times a second), so that the click's
// events reach it together with that answer, and the pointer stays still afterwards. On a display of the test's own,
// without a window manager, which would see the clicks first; against the local service.
#include "ChildProcess.h"
#include "LocalService.h"
#include "PageServer.h"
#include "RoundTripClick.h"
#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"
#include "VirtualDisplay.h"
#include "WebOffer.h"
#include "WindowObserver.h"
#include "WindowPicture.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <thread>
#include <iostream>

using tessary::test::ChildProcess;
using tessary::test::clickWhileTheClientWaitsForTheDisplay;
using tessary::test::eventually;
using tessary::test::LocalService;
using tessary::test::offerPage;
using tessary::test::PageServer;
using tessary::test::runToEnd;
using tessary::test::ScopedEnvironment;
using tessary::test::TemporaryDirectory;
using tessary::test::threadStacksOf;
using tessary::test::waitForEndOrStacks;
using tessary::test::VirtualDisplay;
using tessary::test::webPageMessage;
using tessary::test::WindowPicture;
using tessary::test::isBright;
using tessary::test::showsAccountScreen;
using tessary::test::WindowObserver;
using namespace std::chrono_literals;

namespace
{
/** A thin white outline drawn between pixel rows shows half as bright. */
bool isOutlineGrey (juce::Colour c) { return c.getRed() > 110 && c.getGreen() > 120 && c.getBlue() > 130; }

bool isInAppOutline (juce::Colour c) { return c.getBlue() > 100 && c.getBlue() > 3 * c.getRed() && c.getGreen() > 40 && c.getGreen() < 110; }

// The screens and what tells them apart, at the layout's places (the window's own coordinates).
bool showsManageProfilesScreen (const WindowPicture& p) { return p.nearRow (150, 185, isBright) && ! showsAccountScreen (p); }
bool showsQrWindow (const WindowPicture& p) { return isBright (p.at (540, 200)) && isBright (p.at (200, 320)); }
bool showsWebPageScreen (const WindowPicture& p) { return p.nearRow (560, 28, isOutlineGrey) && ! showsAccountScreen (p); }
bool showsInAppMessage (const WindowPicture& p) { return p.nearRow (560, 100, isInAppOutline); }
/** Whether the headphone list covers the row centred on `y`: its own dark grey left of the rows' arrows. */
bool showsListRowAt (const WindowPicture& p, int y)
{
    const auto c = p.at (300, y);
    return std::abs (c.getRed() - 0x1a) < 8 && std::abs (c.getGreen() - 0x1a) < 8 && std::abs (c.getBlue() - 0x1a) < 8;
}

/** Whether the list row centred on `y` carries a brand's arrow (models have none). */
bool showsArrowAt (const WindowPicture& p, int y)
{
    for (int row = y - 6; row <= y + 6; ++row)
        for (int x = 316; x <= 334; ++x)
            if (p.at (x, row).getBrightness() > 0.6f)
                return true;
    return false;
}

/** The confirmation screen's headphone card: its teal, where the account screen is dark. */
bool showsConfirmationCard (const WindowPicture& p)
{
    const auto c = p.at (480, 110);
    return c.getRed() < 80 && c.getGreen() > 80 && c.getBlue() > 100;
}

bool showsQuestionToQuit (const WindowPicture& p) { const auto c = p.at (200, 90); return c.getRed() > 150 && c.getGreen() < 80; }

class ClickWithThePointerStill : public ::testing::Test
{
protected:
    std::optional<VirtualDisplay> display;
    std::optional<ScopedEnvironment> useTheDisplay;
    std::optional<WindowObserver> observer;
    LocalService service;
    PageServer pages { tessary::test::offerPage };
    TemporaryDirectory root;
    ScopedEnvironment dataRoot { "TESSARY_DATA_ROOT", (root.path() / "data").string() };
    std::unique_ptr<ChildProcess> application;
    unsigned long window = 0;
    int clicks = 0;

    void SetUp() override
    {
        display.emplace();
        useTheDisplay.emplace ("DISPLAY", display->getName());
        observer.emplace (display->getName());
        service.useForThisProcess();
        service.set (LocalService::object ({ { "in_app_messages", juce::Array<juce::var> { webPageMessage (pages.url()) } } }));
    }

    void TearDown() override
    {
        if (application == nullptr)
            return;

        runToEnd ("kill", { "-INT", std::to_string (application->getProcessId()) });
        EXPECT_EQ (waitForEndOrStacks (*application, 30s).exitCode, 0) << "the application did not quit";
    }

    void startOnTheAccountScreen()
    {
        application = std::make_unique<ChildProcess> (TESSARY_APPLICATION, std::vector<std::string> {});
        ASSERT_TRUE (eventually ([&] { return (window = mainWindow()) != 0; }, 60s)) << "no window";
        ASSERT_TRUE (eventually ([&] { const auto p = picture(); return showsAccountScreen (p) && p.callToAction(); }, 60s))
            << "no account screen with the in-app message";
    }

    unsigned long mainWindow() const
    {
        for (const auto candidate : observer->windowsWith ("_NET_WM_PID", application->getProcessId()))
            if (const auto state = observer->stateOf (candidate); state.viewable && state.width == 720 && ! state.overrideRedirect)
                return candidate;
        return 0;
    }

    /** A menu of the application that shows now, if any. */
    std::optional<WindowObserver::State> shownMenu() const
    {
        for (const auto candidate : observer->windowsWith ("_NET_WM_PID", application->getProcessId()))
            if (const auto state = observer->stateOf (candidate); state.viewable && state.overrideRedirect && state.width > 40)
                return state;
        return std::nullopt;
    }

    WindowPicture picture() const
    {
        const auto [left, top] = observer->screenPositionOf (window);
        return { observer->screenArea (left, top, 720, 512), left, top };
    }

    /** Clicks at (`x`, `y`) of the main window as the application waits for the display, and then gives it no
        further input until `shows` holds of what the window shows. */
    void clickAndWaitFor (const char* what, int x, int y, std::function<bool (const WindowPicture&)> shows,
                          std::chrono::milliseconds limit = 30s)
    {
        const auto [left, top] = observer->screenPositionOf (window);
        clickOnTheScreenAndWaitFor (what, left + x, top + y, [&] { return shows (picture()); }, limit);
    }

    void clickOnTheScreenAndWaitFor (const char* what, int x, int y, const std::function<bool()>& done,
                                     std::chrono::milliseconds limit = 30s)
    {
        if (! clickWhileTheClientWaitsForTheDisplay (display->getName(), application->getProcessId(), x, y))
        {
            // What it was doing instead, for the log.
            std::cout << threadStacksOf (application->getProcessId()) << std::endl;
            FAIL() << what << ": the application never waited for the display";
        }
        EXPECT_TRUE (eventually (done, limit)) << what << ": nothing happened without further input";
        picture().save (std::to_string (++clicks) + "-after-" + what);
    }
};
} // namespace

TEST_F (ClickWithThePointerStill, EveryScreenChangeHappensWithoutFurtherInput)
{
    ASSERT_NO_FATAL_FAILURE (startOnTheAccountScreen());

    clickAndWaitFor ("MANAGE PROFILES", 277, 151, showsManageProfilesScreen);
    clickAndWaitFor ("My Account", 656, 38, showsAccountScreen);

    clickAndWaitFor ("NEW HRTF PROFILE", 430, 151, showsQrWindow);
    clickAndWaitFor ("the QR window's close button", 532, 184, showsQuestionToQuit);
    clickAndWaitFor ("YES to quitting the QR window", 401, 119,
                     [] (const WindowPicture& p) { return ! showsQrWindow (p) && ! showsQuestionToQuit (p); });

    // The headphone-EQ selector's list: "NONE", then the brands; AKG's first model leads to the confirmation.
    constexpr int akgRow = 234 + 32 + 16, firstModelRow = 234 + 64 + 16;
    clickAndWaitFor ("the headphone-EQ selector", 80, 215, [] (const WindowPicture& p) { return showsListRowAt (p, firstModelRow); });
    clickAndWaitFor ("AKG in the headphone list", 100, akgRow,
                     [] (const WindowPicture& p) { return showsListRowAt (p, firstModelRow) && ! showsArrowAt (p, firstModelRow); });
    clickAndWaitFor ("AKG's first model", 100, firstModelRow, showsConfirmationCard);
    clickAndWaitFor ("My Account on the confirmation screen", 650, 39, showsAccountScreen);

    // The page's screen comes once the web engine's process has started, which takes a while.
    ASSERT_TRUE (eventually ([&] { return picture().callToAction().has_value(); }));
    const auto open = *picture().callToAction();
    clickAndWaitFor ("the in-app message's Open", open.x, open.y, showsWebPageScreen, 90s);
    clickAndWaitFor ("BACK", 560, 36, showsAccountScreen);

    // The dismiss button, as high as the call to action, lies 5 below it.
    ASSERT_TRUE (showsInAppMessage (picture()));
    clickAndWaitFor ("the in-app message's Not now", open.x, open.y + 25, [] (const WindowPicture& p) { return ! showsInAppMessage (p); });

    // The language selector's menu lists English, Japanese, Spanish, German and French: German.
    const auto [left, top] = observer->screenPositionOf (window);
    const auto header = picture();
    clickOnTheScreenAndWaitFor ("the language selector", left + 647, top + 82, [&] { return shownMenu().has_value(); });
    const auto menu = shownMenu();
    ASSERT_TRUE (menu.has_value());
    // A menu takes no release within 250 ms of its making, as the release of the press that opened it.
    std::this_thread::sleep_for (300ms);
    clickOnTheScreenAndWaitFor ("German in the language menu", menu->x + 30, menu->y + menu->height * 7 / 10, [&]
    {
        const auto shown = picture();
        for (int y = 28; y < 50; ++y)
            for (int x = 600; x < 715; ++x)
                if (shown.at (x, y) != header.at (x, y))
                    return ! shownMenu().has_value();
        return false;
    });
}
