// The displays that the GUI tests run under take every client, also one that connects while the others leave.
// A display that resets whenever its last client leaves drops the connections that arrive during the reset: an
// application that meets one starts without a window, a tool run by a test says it cannot open the display.
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>

using tessary::test::refusedConnections;
using tessary::test::VirtualDisplay;

namespace
{
// As many clients as test processes that come and go at once. Against a display that resets, about half of such
// connections fail, so a few hundred always meet one.
constexpr int clients = 4;
constexpr int connectionsEach = 100;
} // namespace

TEST (TestDisplays, TheSharedDisplayTakesClientsThatComeAndGo)
{
    const char* shared = std::getenv ("DISPLAY");

    if (shared == nullptr)
        GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";

    EXPECT_EQ (refusedConnections (shared, clients, connectionsEach), 0)
        << "the display " << shared << " drops connections: it resets whenever its last client leaves (Xvfb needs "
        << "-noreset)";
}

TEST (TestDisplays, ADisplayOfATestsOwnTakesClientsThatComeAndGo)
{
    const VirtualDisplay display;
    EXPECT_EQ (refusedConnections (display.getName(), clients, connectionsEach), 0);
}
