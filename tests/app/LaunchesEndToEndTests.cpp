// Launches of the application as a desktop makes them, on a display of the test's own against the local
// service: many at once end with one instance running and every other launch ended well.
#include "core/AppInfo.h"

#include "ChildProcess.h"
#include "LocalService.h"
#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"
#include "VirtualDisplay.h"
#include "X11Windows.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

using namespace tessary;
using tessary::test::ChildProcess;
using tessary::test::eventually;
using tessary::test::LocalService;
using tessary::test::runToEnd;
using tessary::test::ScopedEnvironment;
using tessary::test::TemporaryDirectory;
using tessary::test::VirtualDisplay;
using tessary::test::windowsOf;
using namespace std::chrono_literals;

namespace
{
/** A launch of the application that a thread of its own waits for, so that many can be watched at once. */
class Launch
{
public:
    Launch() : process (TESSARY_APPLICATION, {}), result (std::async (std::launch::async, [this] { return process.wait(); }).share())
    {
    }

    // One that runs on when a test fails is ended, so that its waiting thread returns.
    ~Launch()
    {
        if (! hasEnded())
            runToEnd ("kill", { "-KILL", std::to_string (getProcessId()) });
    }

    Launch (const Launch&) = delete;
    Launch& operator= (const Launch&) = delete;

    bool hasEnded() const { return result.wait_for (0s) == std::future_status::ready; }

    /** How it ended; waits for its end. */
    ChildProcess::Result end() { return result.get(); }

    int getProcessId() const noexcept { return process.getProcessId(); }

private:
    ChildProcess process;
    std::shared_future<ChildProcess::Result> result;
};

class Launches : public ::testing::Test
{
protected:
    TemporaryDirectory root;
    VirtualDisplay display;
    ScopedEnvironment useTheDisplay { "DISPLAY", display.getName() };
    LocalService service;
    ScopedEnvironment dataRoot { "TESSARY_DATA_ROOT", (root.path() / "data").string() };

    void SetUp() override { service.useForThisProcess(); }
};
} // namespace

// A desktop that restores a session, or a user who clicks the launcher again and again, starts the application
// many times at once on a data folder that may not exist yet.
TEST_F (Launches, ABurstEndsWellWithOneInstance)
{
    constexpr int launchCount = 100;
    std::vector<std::unique_ptr<Launch>> launches;
    for (int i = 0; i < launchCount; ++i)
        launches.push_back (std::make_unique<Launch>());

    const auto running = [&]
    {
        std::vector<Launch*> left;
        for (const auto& launch : launches)
            if (! launch->hasEnded())
                left.push_back (launch.get());
        return left;
    };
    ASSERT_TRUE (eventually ([&] { return running().size() <= 1; }, 120s)) << running().size() << " launches run on";

    const auto left = running();
    ASSERT_EQ (left.size(), 1u) << "no instance runs";
    EXPECT_TRUE (eventually ([&] { return ! windowsOf (left.front()->getProcessId(), applicationName).empty(); }, 30s))
        << "the instance shows no window";

    for (auto& launch : launches)
    {
        if (launch.get() == left.front())
            continue;

        const auto ended = launch->end();
        EXPECT_EQ (ended.exitCode, 0) << ended.errors;
    }

    runToEnd ("kill", { "-INT", std::to_string (left.front()->getProcessId()) });
    EXPECT_EQ (left.front()->end().exitCode, 0) << "the instance quits";
}
