// Children that ended and that no one collects (as the framework leaves the settings questions it stops waiting
// for) are collected; those whose starter collects them itself are left to it; each end makes the descriptor
// readable, and the signal's earlier handling comes back.
#include "platform/system/OwnedProcess.h"
#include "platform/system/ProcessLauncher.h"
#include "platform/system/StrayChildReaper.h"

#include "ChildProcess.h"
#include "SignalHandling.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>

using tessary::platform::OwnedProcess;
using tessary::platform::StrayChildReaper;
using tessary::test::currentHandlerOf;
using tessary::test::eventually;
using namespace std::chrono_literals;

namespace
{
/** The state /proc gives process `processId` ('Z' once it has ended and waits to be collected), or 0 once it is
    gone. */
char stateOf (int processId)
{
    std::ifstream statFile ("/proc/" + std::to_string (processId) + "/stat");
    std::string stat;
    if (! std::getline (statFile, stat) || stat.rfind (')') == std::string::npos)
        return 0;
    return stat[stat.rfind (')') + 2];
}

/** A child that ends at once and that nothing of the process collects. */
int startStray()
{
    const auto child = ::fork();
    if (child == 0)
        ::_exit (0);
    return child;
}

/** Whether `descriptor` turns readable within `timeoutMs`; the signal that makes it so interrupts the wait. */
bool isReadable (int descriptor, int timeoutMs)
{
    pollfd ready { descriptor, POLLIN, 0 };
    int result = 0;
    do
        result = ::poll (&ready, 1, timeoutMs);
    while (result < 0 && errno == EINTR);
    return result == 1;
}

} // namespace

TEST (StrayChildReaper, CollectsAChildThatEndedBeforeItAndOneThatEndsAfterAndSaysWhenOneEnds)
{
    const auto before = startStray();
    ASSERT_TRUE (eventually ([&] { return stateOf (before) == 'Z'; }, 10s));

    StrayChildReaper reaper;
    EXPECT_EQ (stateOf (before), 0) << "the one that ended before is left behind";
    ASSERT_GE (reaper.getDescriptor(), 0);

    const auto after = startStray();
    EXPECT_TRUE (isReadable (reaper.getDescriptor(), 10000)) << "the end of a child was not told";
    EXPECT_EQ (reaper.collectStrays(), 1);
    EXPECT_EQ (stateOf (after), 0);
    EXPECT_FALSE (isReadable (reaper.getDescriptor(), 0)) << "the telling was not taken";
}

TEST (StrayChildReaper, LeavesTheChildrenOfAStarterThatCollectsThemItself)
{
    StrayChildReaper reaper;
    auto owned = OwnedProcess::start ("/bin/true", {}, { ::dup (STDERR_FILENO), 3 });
    ASSERT_TRUE (owned.has_value());
    ASSERT_TRUE (eventually ([&] { return stateOf (owned->getProcessId()) == 'Z'; }, 10s));

    // A stray that ends after the owned one: once it is collected, the reaper has looked at both.
    const auto stray = startStray();
    ASSERT_TRUE (eventually ([&] { reaper.collectStrays(); return stateOf (stray) == 0; }, 10s));
    EXPECT_EQ (stateOf (owned->getProcessId()), 'Z') << "the reaper took the owned process from its owner";
    EXPECT_TRUE (owned->collect());
    EXPECT_EQ (stateOf (owned->getProcessId()), 0);

    // Launches wait for their own short-lived intermediate: each still learns that its program started.
    std::thread reaping ([&] { for (int turn = 0; turn < 200; ++turn) reaper.collectStrays(); });
    for (int launch = 0; launch < 50; ++launch)
        EXPECT_TRUE (tessary::platform::launchDetached ("/bin/true", {}));
    reaping.join();
}

TEST (StrayChildReaper, TheEarlierHandlingIsBackWhenItGoes)
{
    std::signal (SIGCHLD, SIG_DFL);
    {
        const StrayChildReaper reaper;
        EXPECT_NE (currentHandlerOf (SIGCHLD), SIG_DFL);
    }
    EXPECT_EQ (currentHandlerOf (SIGCHLD), SIG_DFL);

    const StrayChildReaper again;
    EXPECT_GE (again.getDescriptor(), 0) << "one at a time, but one after another";
}
