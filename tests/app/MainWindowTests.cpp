/*
 * Starts the real application on an X display and polls xdotool until that process shows a window
 * with the exact title, then checks the size and title that xwininfo prints.
 */
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>

using tessary::test::ChildProcess;
using tessary::test::eventually;
using tessary::test::runToEnd;

namespace
{
constexpr const char* windowTitle = "Tessary Brevanko ZORVA Edition";

// Takes the digits after the first "field:", so "Width: 720" gives 720; without a match it returns
// -1, which fails the size checks.
int geometryValue (const std::string& windowInfo, const char* field)
{
    std::smatch match;
    const std::regex pattern (std::string (field) + ":\\s*(\\d+)");
    return std::regex_search (windowInfo, match, pattern) ? std::stoi (match[1]) : -1;
}
} // namespace

TEST (MainWindow, OpensA720By512WindowTitledWithTheApplicationName)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";

    ChildProcess application (TESSARY_APPLICATION, {});
    std::string windowId;

    ASSERT_TRUE (eventually ([&]
    {
        // xdotool reads the name as a regular expression, so the anchors demand the whole title.
        const auto found = runToEnd ("xdotool", { "search", "--onlyvisible", "--pid", std::to_string (application.getProcessId()),
                                                   "--name", std::string ("^") + windowTitle + "$" });
        // Reads only the first id listed; empty output leaves windowId empty, so polling goes on.
        std::istringstream (found.output) >> windowId;
        return ! windowId.empty();
    })) << "no visible window of that title";

    const auto info = runToEnd ("xwininfo", { "-id", windowId });
    ASSERT_EQ (info.exitCode, 0);
    EXPECT_EQ (geometryValue (info.output, "Width"), 720) << info.output;
    EXPECT_EQ (geometryValue (info.output, "Height"), 512) << info.output;
    EXPECT_NE (info.output.find (std::string ("\"") + windowTitle + "\""), std::string::npos) << info.output;
}
