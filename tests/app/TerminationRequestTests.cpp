// SIGTERM, which a desktop session sends when it ends, becomes one call on the message thread, and the signal's
// earlier handling is back once the watcher goes.
#include "app/shell/TerminationRequest.h"

#include "MessageLoop.h"
#include "SignalHandling.h"

#include <gtest/gtest.h>

#include <csignal>

using tessary::TerminationRequest;
using tessary::test::currentHandlerOf;
using tessary::test::dispatchUntil;

namespace
{
class SigtermWatch : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI messageManager;
    int calls = 0;
    bool allOnMessageThread = true;

    std::unique_ptr<TerminationRequest> watch()
    {
        return std::make_unique<TerminationRequest> ([this]
        {
            ++calls;
            allOnMessageThread = allOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        });
    }
};
} // namespace

TEST_F (SigtermWatch, SignalsBeforeTheLoopComesRoundMakeOneCallOnTheMessageThread)
{
    const auto watcher = watch();

    for (int i = 0; i < 3; ++i)
        ASSERT_EQ (std::raise (SIGTERM), 0);

    EXPECT_TRUE (dispatchUntil ([&] { return calls > 0; }));
    dispatchUntil ([] { return false; }, 100);
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (allOnMessageThread);

    // A later signal is a request of its own.
    ASSERT_EQ (std::raise (SIGTERM), 0);
    EXPECT_TRUE (dispatchUntil ([&] { return calls == 2; }));
}

TEST_F (SigtermWatch, TheEarlierHandlingIsBackWhenTheWatcherGoes)
{
    std::signal (SIGTERM, SIG_IGN);
    {
        const auto watcher = watch();
        EXPECT_NE (currentHandlerOf (SIGTERM), SIG_IGN);
    }
    EXPECT_EQ (currentHandlerOf (SIGTERM), SIG_IGN);

    // Ignored now, as before: the process lives on and nothing is called.
    ASSERT_EQ (std::raise (SIGTERM), 0);
    dispatchUntil ([] { return false; }, 100);
    EXPECT_EQ (calls, 0);
    std::signal (SIGTERM, SIG_DFL);
}
