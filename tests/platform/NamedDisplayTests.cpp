#include "platform/x11/NamedDisplay.h"

#include "ScopedEnvironment.h"
#include "SilentDisplay.h"
#include "VirtualDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

using tessary::platform::whyNoWindowCanShow;
using tessary::test::ScopedEnvironment;
using tessary::test::SilentDisplay;
using tessary::test::VirtualDisplay;

namespace
{
/** A display number that no server serves. */
std::string aDisplayNoServerServes()
{
    int number = 1000;
    while (std::filesystem::exists ("/tmp/.X11-unix/X" + std::to_string (number)))
        ++number;
    return ":" + std::to_string (number);
}

// A display that takes the connection and never answers is given up at the limit, on a Unix socket and over TCP
// alike; one that answers, or refuses, is told at once.
TEST (WhyNoWindowCanShow, TellsEveryDisplayThatCannotServeWithinTheLimit)
{
    constexpr std::chrono::milliseconds limit { 1000 };
    const VirtualDisplay served;
    const SilentDisplay silentSocket (SilentDisplay::Transport::unixSocket), silentTcp (SilentDisplay::Transport::tcp);

    struct Case
    {
        const char* name;
        std::optional<std::string> display;
        std::optional<std::string> said; ///< nothing: windows can show
    };
    const Case cases[] = {
        { "a display served", served.getName(), std::nullopt },
        { "DISPLAY unset", std::nullopt, "DISPLAY is not set" },
        { "DISPLAY empty", "", "DISPLAY is empty" },
        { "a display no server serves", aDisplayNoServerServes(), "cannot be opened" },
        { "a Unix socket that never answers", silentSocket.getName(), "does not answer within 1 s" },
        { "a TCP listener that never answers", silentTcp.getName(), "does not answer within 1 s" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const ScopedEnvironment display ("DISPLAY", c.display);

        const auto start = std::chrono::steady_clock::now();
        const auto why = whyNoWindowCanShow (limit);
        const auto took = std::chrono::steady_clock::now() - start;

        EXPECT_EQ (why.has_value(), c.said.has_value()) << why.value_or ("");
        if (why.has_value() && c.said.has_value())
        {
            EXPECT_NE (why->find (*c.said), std::string::npos) << *why;
            if (c.display.has_value() && ! c.display->empty())
            {
                EXPECT_NE (why->find ("\"" + *c.display + "\""), std::string::npos) << "the display is named: " << *why;
            }
        }

        // A deadline for failure only: the opening waits for nothing beyond its limit.
        EXPECT_LT (took, limit + std::chrono::seconds (5));
    }
}
} // namespace
