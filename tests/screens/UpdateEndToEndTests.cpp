// The application as a user runs it, under the test display, against the local service: a required update
// shows the forced dialog; its button starts the installer download; quitting while that download stalls and
// a request of the application's own worker still waits ends the process cleanly.
#include "ChildProcess.h"
#include "LocalService.h"
#include "ScopedEnvironment.h"
#include "ScreenTestSupport.h"
#include "TemporaryDirectory.h"
#include "X11Windows.h"

#include <gtest/gtest.h>

#include <future>
#include <regex>
#include <sstream>

using namespace tessary::test;
using namespace std::chrono_literals;

namespace
{
/** The application's main window (the one of the screen's width), or none yet. */
std::string mainWindowOf (int processId)
{
    for (const auto& window : windowsOf (processId, "^Tessary Brevanko ZORVA Edition$"))
        if (geometryValue (windowInfo (window), "Width") == 720)
            return window;
    return {};
}
} // namespace

TEST (UpdateEndToEnd, QuittingWhileTheForcedUpdateDownloadsAndAWorkerWaitsEndsCleanly)
{
    if (std::getenv ("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";

    LocalService service;
    service.useForThisProcess();
    TemporaryDirectory root;
    ScopedEnvironment dataRoot { "TESSARY_DATA_ROOT", (root.path() / "data").string() };
    BrowserRecorder browser;

    service.set (LocalService::object ({ { "software_update", LocalService::object ({ { "force_update", true },
                                                                                        { "message", "Version 2.4 is available" } }) } }));
    service.fail ({ { "endpoint", "files/installer.exe" }, { "mode", "stall" }, { "after_bytes", 100 }, { "stall_ms", 60000 } });
    service.fail ({ { "endpoint", "v1.0/resources" }, { "mode", "slow" }, { "delay_ms", 30000 } });

    ChildProcess application (TESSARY_APPLICATION, {});
    std::string window;
    ASSERT_TRUE (eventually ([&] { return ! (window = mainWindowOf (application.getProcessId())).empty(); }, 30s));

    // The forced dialog sits at (141, 192, 437, 147); its update button is centred 95 to 115 pixels below its top.
    ASSERT_TRUE (eventually ([&]
    {
        runToEnd ("xdotool", { "windowraise", window });
        runToEnd ("xdotool", { "mousemove", "--window", window, "359", "297" });
        runToEnd ("xdotool", { "click", "1" });
        return service.requestsTo ("files/installer.exe").size() > 0;
    }, 30s)) << "the forced dialog's button started no download";

    const auto started = std::chrono::steady_clock::now();
    runToEnd ("kill", { "-INT", std::to_string (application.getProcessId()) });
    auto ended = std::async (std::launch::async, [&application] { return application.wait().exitCode; });
    ASSERT_EQ (ended.wait_for (30s), std::future_status::ready) << "the application did not end";
    EXPECT_EQ (ended.get(), 0);
    EXPECT_LT (std::chrono::steady_clock::now() - started, 20s);
    EXPECT_TRUE (browser.addresses().empty()) << "quitting is no failed download";
}
