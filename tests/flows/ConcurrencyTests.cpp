#include "FlowFixture.h"

#include "flows/ProfileOperations.h"

#include <thread>

namespace tessary::test
{
namespace
{
using namespace AppStateKeys;

using FlowConcurrencyTest = FlowFixture;

// Workers apply replies and run profile operations while the "message thread" reads the profile list and the
// in-app store and dismisses messages, as the screens do. ThreadSanitizer watches the whole exchange.
TEST_F (FlowConcurrencyTest, WorkersApplyRepliesWhileTheMessageThreadReads)
{
    service.offerSoftwareUpdate ("2.3.0.8");
    service.phoneFinishedOnboarding ("Second");
    onboardAndRefresh();
    const auto reply = runStatusCheck (appState, true, true, true, true);
    ASSERT_TRUE (reply.isObject());

    std::atomic<int> workersRunning { 2 };
    auto worker = [&] (int id) {
        for (int round = 0; round < 3; ++round)
        {
            refreshFromStatusCheck (appState, reply);
            selectProfile (appState, id == 0 ? "img-0001" : "img-0002");
            applyUserHrtfInfo (appState, runStatusCheck (appState, false, false, true, true));
        }
        --workersRunning;
    };

    std::thread first (worker, 0), second (worker, 1);

    int reads = 0;
    auto& queue = InAppMessageQueue::getInstance();
    while (workersRunning.load() > 0)
    {
        {
            // The lock keeps the list and the store still between the test and the use, as the screens need.
            const ScopedStateLock lock;
            if (const auto* profiles = appState[ProfileArray].getArray())
            {
                for (const auto& profile : *profiles)
                    EXPECT_TRUE (profile["name"].toString().isNotEmpty());
            }
            if (queue.size() > 0)
            {
                EXPECT_EQ (queue.top().messageId, "msg-0001");
                queue.dismissTop (appState);
            }
        }
        ++reads;
        std::this_thread::yield();
    }
    first.join();
    second.join();
    ASSERT_TRUE (waitForFlowWorkers (30000));

    EXPECT_GT (reads, 0);
    EXPECT_EQ (get (ProfileArray).size(), 2);
    EXPECT_EQ (get (SoftwareUpdateVersionNumber).toString(), "2.3.0.8");
}
} // namespace
} // namespace tessary::test
