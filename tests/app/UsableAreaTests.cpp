// Where the main window may lie: the work area that the window manager publishes, read from a display of the
// test's own as the window manager writes it there, or else the room off the panels that are shown there, and a
// display's user area within it.
#include "app/UsableArea.h"
#include "platform/x11/DesktopWorkArea.h"

#include "ChildProcess.h"
#include "MessageLoop.h"
#include "ScopedEnvironment.h"
#include "VirtualDisplay.h"
#include "WindowObserver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

using namespace tessary;
using tessary::test::dispatchUntil;
using tessary::test::runToEnd;
using tessary::test::ScopedEnvironment;
using tessary::test::VirtualDisplay;
using tessary::test::WindowObserver;

namespace
{
/** Sets the root window's CARDINAL property `name` to `values` ("0, 0, 1280, 760"), as a window manager does. */
void setRootCardinals (const std::string& name, const std::string& values)
{
    ASSERT_EQ (runToEnd ("xprop", { "-root", "-f", name, "32c", "-set", name, values }).exitCode, 0) << name;
}

void removeRootProperty (const std::string& name)
{
    ASSERT_EQ (runToEnd ("xprop", { "-root", "-remove", name }).exitCode, 0) << name;
}

class DesktopWorkArea : public ::testing::Test
{
protected:
    std::unique_ptr<VirtualDisplay> display;
    std::unique_ptr<ScopedEnvironment> useTheDisplay;

    void SetUp() override
    {
        // The root window's properties are the display's: a display of the test's own keeps them from other tests.
        display = std::make_unique<VirtualDisplay>();
        useTheDisplay = std::make_unique<ScopedEnvironment> ("DISPLAY", display->getName());
    }
};

/** A window of the test's own that reserves room along the screen's edges, as a panel does, where no window
    manager publishes a work area (a tiling one, say). */
class PanelsWithoutAPublishedWorkArea : public DesktopWorkArea
{
protected:
    std::unique_ptr<WindowObserver> observer;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> framework;
    std::unique_ptr<juce::Component> panel;

    void SetUp() override
    {
        DesktopWorkArea::SetUp();
        // The observer also keeps the X errors that the framework's windows provoke on a display without a
        // window manager (atoms no one has made yet) from ending the test.
        observer = std::make_unique<WindowObserver> (display->getName());
        framework = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        panel = std::make_unique<juce::Component>();
        panel->setBounds (0, 0, 1280, 20);
        panel->addToDesktop (0);
    }

    void TearDown() override
    {
        panel = nullptr;
        framework = nullptr;
        observer = nullptr;
    }

    /** Shows or hides the panel and waits until the display has done so. */
    void show (bool shown)
    {
        panel->setVisible (shown);
        ASSERT_TRUE (dispatchUntil ([&] { return observer->stateOf (id()).viewable == shown; })) << "shown " << shown;
    }

    unsigned long id() const { return (unsigned long) reinterpret_cast<std::uintptr_t> (panel->getPeer()->getNativeHandle()); }

    void setStrut (const std::string& name, const std::string& values) const
    {
        ASSERT_EQ (runToEnd ("xprop", { "-id", std::to_string (id()), "-f", name, "32c", "-set", name, values }).exitCode, 0);
    }
};

std::string toString (const std::optional<platform::DesktopRectangle>& area)
{
    if (! area.has_value())
        return "none";
    return std::to_string (area->x) + " " + std::to_string (area->y) + " " + std::to_string (area->width) + " "
           + std::to_string (area->height);
}
} // namespace

TEST_F (DesktopWorkArea, IsWhatTheWindowManagerPublishesForTheCurrentDesktop)
{
    struct Case
    {
        const char* name;
        const char* workArea;       // nullptr: not published
        const char* currentDesktop; // nullptr: not published
        const char* expected;
    };
    const Case cases[] = {
        { "no window manager", nullptr, nullptr, "none" },
        { "a bottom panel", "0, 0, 1280, 760", nullptr, "0 0 1280 760" },
        { "panels at the top and left", "48, 30, 1232, 770", "0", "48 30 1232 770" },
        { "the second of two desktops", "0, 0, 1280, 760, 0, 40, 1280, 760", "1", "0 40 1280 760" },
        { "a current desktop it gives no area for", "0, 0, 1280, 760", "3", "none" },
        { "not a rectangle", "0, 0, 1280", nullptr, "none" },
        { "an empty rectangle", "0, 0, 0, 760", nullptr, "none" },
    };
    for (const auto& c : cases)
    {
        if (c.workArea != nullptr)
            setRootCardinals ("_NET_WORKAREA", c.workArea);
        if (c.currentDesktop != nullptr)
            setRootCardinals ("_NET_CURRENT_DESKTOP", c.currentDesktop);
        EXPECT_EQ (toString (platform::getDesktopWorkArea()), c.expected) << c.name;

        if (c.workArea != nullptr)
            removeRootProperty ("_NET_WORKAREA");
        if (c.currentDesktop != nullptr)
            removeRootProperty ("_NET_CURRENT_DESKTOP");
    }
}

TEST_F (DesktopWorkArea, FollowsAPanelThatStartsLater)
{
    setRootCardinals ("_NET_WORKAREA", "0, 0, 1280, 800");
    EXPECT_EQ (toString (platform::getDesktopWorkArea()), "0 0 1280 800");
    setRootCardinals ("_NET_WORKAREA", "0, 0, 1280, 760");
    EXPECT_EQ (toString (platform::getDesktopWorkArea()), "0 0 1280 760");
}

TEST_F (PanelsWithoutAPublishedWorkArea, LeaveTheRoomTheyReserveWhileTheyAreShown)
{
    struct Case
    {
        const char* name;
        const char* strut;
        const char* values; // left, right, top, bottom and, for a partial strut, where along the edge
        bool shown;
        const char* expected;
    };
    const Case cases[] = {
        { "a bar along the bottom", "_NET_WM_STRUT_PARTIAL", "0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 1279", true, "0 0 1280 780" },
        { "a bar along the top, in the older form", "_NET_WM_STRUT", "0, 0, 21, 0", true, "0 21 1280 779" },
        { "panels along the left and the top", "_NET_WM_STRUT_PARTIAL", "48, 0, 30, 0, 0, 799, 0, 1279, 0, 0, 0, 0", true, "48 30 1232 770" },
        { "a hidden bar", "_NET_WM_STRUT_PARTIAL", "0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 1279", false, "none" },
        { "a shown window that reserves nothing", "_NET_WM_STRUT", "0, 0, 0, 0", true, "none" },
    };
    for (const auto& c : cases)
    {
        ASSERT_NO_FATAL_FAILURE (setStrut (c.strut, c.values));
        ASSERT_NO_FATAL_FAILURE (show (c.shown));
        EXPECT_EQ (toString (platform::getDesktopWorkArea()), c.expected) << c.name;

        ASSERT_NO_FATAL_FAILURE (show (false));
        ASSERT_EQ (runToEnd ("xprop", { "-id", std::to_string (id()), "-remove", c.strut }).exitCode, 0);
    }
}

TEST_F (PanelsWithoutAPublishedWorkArea, CountOnlyWhereTheWindowManagerPublishesNone)
{
    ASSERT_NO_FATAL_FAILURE (setStrut ("_NET_WM_STRUT_PARTIAL", "0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 1279"));
    ASSERT_NO_FATAL_FAILURE (show (true));
    setRootCardinals ("_NET_WORKAREA", "0, 0, 1280, 760");
    EXPECT_EQ (toString (platform::getDesktopWorkArea()), "0 0 1280 760");
}

TEST (UsableArea, IsTheUserAreaWithinTheWorkAreaWhereTheyOverlap)
{
    using Area = juce::Rectangle<int>;
    struct Case
    {
        const char* name;
        Area userArea;
        std::optional<Area> workArea;
        Area expected;
    };
    const Case cases[] = {
        { "no work area", { 0, 0, 1280, 800 }, std::nullopt, { 0, 0, 1280, 800 } },
        { "a bottom panel", { 0, 0, 1280, 800 }, Area { 0, 0, 1280, 760 }, { 0, 0, 1280, 760 } },
        { "a top and a left panel", { 0, 0, 1280, 800 }, Area { 48, 30, 1232, 770 }, { 48, 30, 1232, 770 } },
        // One work area spans every display: each display keeps its own part of it.
        { "the right of two displays", { 1280, 0, 1920, 1080 }, Area { 0, 0, 3200, 1040 }, { 1280, 0, 1920, 1040 } },
        { "a work area on another display", { 1280, 0, 1920, 1080 }, Area { 0, 0, 1280, 760 }, { 1280, 0, 1920, 1080 } },
        { "a work area larger than the display", { 0, 0, 1280, 800 }, Area { -10, -10, 1300, 820 }, { 0, 0, 1280, 800 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (usableAreaWithin (c.userArea, c.workArea), c.expected) << c.name;
}
