// The room-recovery host through the output chain: it loads a personal profile from the local service first.
#include "ChildProcess.h"
#include "LocalService.h"
#include "TemporaryDirectory.h"
#include "UniqueName.h"

#include "platform/system/SharedMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
TEST (RoomRecovery, ThroughTheOutputChainOfAPersonalProfile)
{
    tessary::test::TemporaryDirectory folder;
    tessary::test::LocalService service;
    service.useForThisProcess();
    const auto statusName = tessary::test::makeUniqueName ("tessary-test-room-recovery");
    ::setenv ("TESSARY_DATA_ROOT", folder.path().c_str(), 1);
    ::setenv ("TESSARY_SHARED_STATUS_NAME", statusName.c_str(), 1);

    const auto result = tessary::test::runToEnd (ROOM_RECOVERY_HOST, { "--session", "room-recovery-session" });
    EXPECT_EQ (result.exitCode, 0) << result.output << result.errors;
    tessary::platform::SharedMemoryBlock::remove (statusName);
}
} // namespace
