// The in-app page's engine started ahead of the click, in the application as a user runs it, on a display of the
// test's own with a tray host, against the local service: while the account screen shows an in-app message that
// opens the page, one engine waits with its renderer up; the message's call to action shows the page in that engine,
// again after BACK; the waiting engine ends within two seconds of the window hiding to the tray, of the screen
// changing, and of the message going; no engine starts for a message that opens no page.
#include "ChildProcess.h"
#include "LocalService.h"
#include "PageEngineProcesses.h"
#include "PageServer.h"
#include "ProcessFiles.h"
#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"
#include "VirtualDisplay.h"
#include "WebOffer.h"
#include "WindowObserver.h"
#include "WindowPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>

using namespace tessary::test;
using namespace std::chrono_literals;

namespace
{
constexpr const char* windowTitle = "Tessary Brevanko ZORVA Edition";

/** The page of WebOffer.h: its green where the page's screen shows the page. */
bool showsOfferPage (const WindowPicture& p)
{
    const auto isGreen = [] (juce::Colour c) { return c.getGreen() > 100 && c.getRed() < 60 && c.getBlue() < 90; };
    return isGreen (p.at (360, 300)) && isGreen (p.at (600, 450));
}

class PreparedPage : public ::testing::Test
{
protected:
    VirtualDisplay display;
    ScopedEnvironment useTheDisplay { "DISPLAY", display.getName() };
    WindowObserver observer { display.getName() };
    std::unique_ptr<ChildProcess> trayHost;
    LocalService service;
    PageServer pages { offerPage };
    TemporaryDirectory root;
    ScopedEnvironment dataRoot { "TESSARY_DATA_ROOT", (root.path() / "data").string() };
    std::unique_ptr<ChildProcess> application;

    void SetUp() override
    {
        // The tray selection is per display: this host is the only one, and the application's icon docks in it.
        trayHost = std::make_unique<ChildProcess> (
            "trayer", std::vector<std::string> { "--edge", "top", "--align", "left", "--widthtype", "pixel", "--width", "120",
                                                 "--height", "30" });
        ASSERT_TRUE (eventually ([&] { return hasTrayHost (display.getName()); }, 30s)) << "the host takes no tray";
        service.useForThisProcess();
    }

    void TearDown() override
    {
        if (application != nullptr)
            quit();
    }

    void quit()
    {
        runToEnd ("kill", { "-INT", std::to_string (application->getProcessId()) });
        EXPECT_EQ (waitForEndOrStacks (*application, 30s).exitCode, 0) << "the application did not quit";
        application = nullptr;
    }

    void offer (const juce::var& message)
    {
        service.set (LocalService::object ({ { "in_app_messages", juce::Array<juce::var> { message } } }));
    }

    /** Starts the application and waits for the account screen; with `callToAction`, for the message's too. */
    void startOnTheAccountScreen (bool callToAction = true)
    {
        application = std::make_unique<ChildProcess> (TESSARY_APPLICATION, std::vector<std::string> {});
        ASSERT_NO_FATAL_FAILURE (waitForTheAccountScreen (callToAction));
    }

    void waitForTheAccountScreen (bool callToAction = true)
    {
        ASSERT_TRUE (eventually ([&]
        {
            const auto p = picture();
            return p.has_value() && showsAccountScreen (*p) && p->callToAction().has_value() == callToAction;
        }, 60s)) << "no account screen" << (callToAction ? " with the in-app message" : "");
    }

    /** The main window while it is shown, else 0: it is made anew each time it shows, and the tray icon carries the
        same name. */
    unsigned long mainWindow() const
    {
        for (const auto window : observer.windowsWith ("_NET_WM_PID", application->getProcessId()))
            if (const auto state = observer.stateOf (window); state.viewable && state.width == 720 && ! state.overrideRedirect)
                return window;
        return 0;
    }

    unsigned long trayIcon() const
    {
        for (const auto window : observer.windowsWith ("_NET_WM_PID", application->getProcessId()))
            if (const auto state = observer.stateOf (window); state.viewable && state.width <= 100 && ! state.parentIsRoot
                                                              && observer.nameOf (window) == windowTitle)
                return window;
        return 0;
    }

    std::optional<WindowPicture> picture() const
    {
        const auto window = mainWindow();
        if (window == 0)
            return std::nullopt;
        const auto [left, top] = observer.screenPositionOf (window);
        return WindowPicture { observer.screenArea (left, top, 720, 512), left, top };
    }

    /** A left click at (`x`, `y`) of the main window, as a user makes it. */
    void click (int x, int y) const
    {
        const auto [left, top] = observer.screenPositionOf (mainWindow());
        ASSERT_EQ (runToEnd ("xdotool", { "mousemove", "--sync", std::to_string (left + x), std::to_string (top + y),
                                          "click", "1" }).exitCode, 0);
    }

    void clickTheCallToAction() const
    {
        const auto shown = picture();
        ASSERT_TRUE (shown.has_value() && shown->callToAction().has_value()) << "no call to action";
        const auto where = *shown->callToAction();
        ASSERT_NO_FATAL_FAILURE (click (where.x, where.y));
    }

    /** A left click on the tray icon, once the pointer is over the icon itself. */
    void clickTheTrayIcon() const
    {
        ASSERT_TRUE (eventually ([&]
        {
            const auto icon = trayIcon();
            if (icon == 0)
                return false;
            const auto [x, y] = observer.screenPositionOf (icon);
            const auto state = observer.stateOf (icon);
            runToEnd ("xdotool", { "mousemove", std::to_string (x + state.width / 2), std::to_string (y + state.height / 2) });
            return windowUnderPointer (display.getName()) == std::to_string (icon);
        }, 30s)) << "the pointer does not reach the tray icon";
        ASSERT_EQ (runToEnd ("xdotool", { "click", "1" }).exitCode, 0);
    }

    std::vector<int> engines() const { return engineProcesses (application->getProcessId()); }

    /** The one engine of the application once its renderer runs, else -1. */
    int engineWithItsRenderer() const
    {
        const auto running = engines();
        return running.size() == 1 && ! renderersAmong (processTree (running.front())).empty() ? running.front() : -1;
    }

    /** Waits for the engine that the account screen starts ahead, its renderer up, and returns it. */
    int preparedEngine() const
    {
        int engine = -1;
        EXPECT_TRUE (eventually ([&] { return (engine = engineWithItsRenderer()) > 0; }, 60s)) << "no engine waits";
        return engine;
    }

    /** Expects `engine` and every process it started gone, and collected, within two seconds of `leave`. */
    void expectGoneWithinTwoSecondsOf (int engine, const std::function<void()>& leave) const
    {
        const auto processes = processTree (engine);
        ASSERT_GT (processes.size(), 1u) << "the engine started nothing";

        const auto left = std::chrono::steady_clock::now();
        leave();
        const auto gone = eventually ([&]
        {
            return engines().empty() && std::none_of (processes.begin(), processes.end(), [] (int pid) { return isRunning (pid); });
        }, 20s);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - left);
        EXPECT_TRUE (gone) << "the waiting engine runs on";
        EXPECT_LE (took.count(), 2000) << "the waiting engine's processes ended " << took.count() << " ms after";
    }
};
} // namespace

TEST_F (PreparedPage, TheCallToActionShowsThePageInTheEngineStartedAheadAlsoAfterBack)
{
    offer (webPageMessage (pages.url()));
    ASSERT_NO_FATAL_FAILURE (startOnTheAccountScreen());

    for (int visit = 1; visit <= 2; ++visit)
    {
        SCOPED_TRACE (visit);
        const auto prepared = preparedEngine();
        const auto renderers = renderersAmong (processTree (prepared));

        ASSERT_NO_FATAL_FAILURE (clickTheCallToAction());
        EXPECT_TRUE (eventually ([&] { const auto p = picture(); return p.has_value() && showsOfferPage (*p); }, 60s))
            << "the page does not show";
        EXPECT_EQ (engines(), std::vector<int> { prepared }) << "the page shows in another engine";
        EXPECT_EQ (renderersAmong (processTree (prepared)), renderers) << "the page shows in another renderer";

        ASSERT_NO_FATAL_FAILURE (click (560, 36)); // BACK
        ASSERT_NO_FATAL_FAILURE (waitForTheAccountScreen());
        EXPECT_TRUE (eventually ([&] { const auto running = engines(); return running.size() == 1 && running.front() != prepared; }, 60s))
            << "the page's engine runs on, or no new one waits";
    }
}

TEST_F (PreparedPage, TheWaitingEngineEndsWithinTwoSecondsOfTheMessageLeavingTheScreenWhicheverWay)
{
    struct Way
    {
        const char* name;
        std::function<void()> leave, comeBack;
    };
    const Way ways[] = {
        { "the window hidden to the tray", [&] { clickTheTrayIcon(); }, [&] { clickTheTrayIcon(); } },
        { "another screen (MANAGE PROFILES)", [&] { click (277, 151); }, [&] { click (656, 38); } }, // then My Account
        { "the message dismissed (Not now)", [&]
          {
              const auto open = picture()->callToAction();
              ASSERT_TRUE (open.has_value());
              click (open->x, open->y + 25);
          }, nullptr },
    };

    offer (webPageMessage (pages.url()));
    ASSERT_NO_FATAL_FAILURE (startOnTheAccountScreen());

    for (const auto& way : ways)
    {
        SCOPED_TRACE (way.name);
        const auto engine = preparedEngine();
        ASSERT_GT (engine, 0);
        expectGoneWithinTwoSecondsOf (engine, way.leave);

        if (way.comeBack != nullptr)
        {
            way.comeBack();
            ASSERT_NO_FATAL_FAILURE (waitForTheAccountScreen());
        }
    }
}

TEST_F (PreparedPage, NoEngineStartsWhileNoMessageOpensThePage)
{
    struct Case
    {
        const char* name;
        juce::Array<juce::var> messages;
        bool callToAction;
    };
    const Case cases[] = {
        { "a message that opens the desktop's browser", { webPageMessage (pages.url(), false) }, true },
        { "no message", {}, false },
    };

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.name);
        service.set (LocalService::object ({ { "in_app_messages", test.messages } }));
        ASSERT_NO_FATAL_FAILURE (startOnTheAccountScreen (test.callToAction));

        // The account screen starts its engine as it shows the message: by now one would run.
        EXPECT_TRUE (engines().empty());
        ASSERT_NO_FATAL_FAILURE (quit());
    }
}
