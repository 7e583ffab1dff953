// Runs the plain C host UnloadHost.c, which leaves the library (unload, exit, cancel) while an asynchronous
// synchronisation runs against a slowed local service, at moments spread over every stage of it.
#include "ChildProcess.h"
#include "LocalService.h"
#include "TemporaryDirectory.h"
#include "platform/system/SharedMemory.h"

#include <gtest/gtest.h>

#include "KavrelSpatial.h"

#include <cstdlib>
#include <set>
#include <string>

namespace tessary::test
{
namespace
{
constexpr int moments = 20;

// On a loaded machine every stage comes later, so the moments go on past the usual twenty until a run has left
// during each stage the test must reach; this many bound them.
constexpr int mostMoments = 60;

// The synchronisation after onboarding takes about 3 s here: two replies slowed past the one second that a cancel
// may take, and a trickled download.
constexpr int delayStepMs = 160;

class UnloadHostTest : public ::testing::TestWithParam<const char*>
{
protected:
    UnloadHostTest()
    {
        service.useForThisProcess();
        service.fail ({ { "endpoint", "status-check/v1.0" }, { "mode", "slow" }, { "delay_ms", 1200 } });
        service.fail ({ { "endpoint", "pull-client/v1.1" }, { "mode", "slow" }, { "delay_ms", 1200 } });
        service.fail ({ { "endpoint", "files/hrtf" }, { "mode", "trickle" }, { "chunk_bytes", 65536 }, { "interval_ms", 40 } });
    }

    LocalService service;
};

TEST_P (UnloadHostTest, LeavingAtAnyMomentNeverCrashesTheHost)
{
    const std::string mode = GetParam();
    std::set<int> stagesLeftIn;
    const auto reachedEveryStage = [&stagesLeftIn]
    {
        return stagesLeftIn.contains (SyncStagePull) && stagesLeftIn.contains (SyncStageDownload);
    };

    for (int moment = 0; moment < mostMoments && (moment < moments || ! reachedEveryStage()); ++moment)
    {
        const auto delay = std::to_string (moment * delayStepMs);
        SCOPED_TRACE (mode + " after " + delay + " ms");

        // Each run starts from nothing: its own data folder and status block.
        TemporaryDirectory data;
        ::setenv ("TESSARY_DATA_ROOT", data.path().c_str(), 1);
        const auto block = "tessary-test-unload-" + std::to_string (::getpid()) + "-" + delay;
        ::setenv ("TESSARY_SHARED_STATUS_NAME", block.c_str(), 1);

        const auto result = runToEnd (TESSARY_UNLOAD_HOST, { mode, delay });
        platform::SharedMemoryBlock::remove (block);
        EXPECT_EQ (result.exitCode, 0) << result.output;

        if (const auto at = result.output.find ("left at stage "); at != std::string::npos)
            stagesLeftIn.insert (std::atoi (result.output.c_str() + at + 14));

        if (mode != "exit")
        {
            EXPECT_NE (result.output.find ("all checks passed"), std::string::npos) << result.output;
        }
    }

    // The first moments fall into the status check, which the reports may not show (the watcher starts after it
    // may have begun); the later ones must have reached the pull and the download.
    for (const int stage : { SyncStagePull, SyncStageDownload })
        EXPECT_TRUE (stagesLeftIn.contains (stage)) << "no run left during stage " << stage;
}

INSTANTIATE_TEST_SUITE_P (Ways, UnloadHostTest, ::testing::Values ("dlclose", "exit", "cancel"));
} // namespace
} // namespace tessary::test
