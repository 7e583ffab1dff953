// Where the main window may lie: the work area that the window manager publishes, read from a display of the
// test's own as the window manager writes it there, and a display's user area within it.
#include "app/UsableArea.h"
#include "platform/DesktopWorkArea.h"

#include "ChildProcess.h"
#include "ScopedEnvironment.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tessary;
using tessary::test::runToEnd;
using tessary::test::ScopedEnvironment;
using tessary::test::VirtualDisplay;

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
