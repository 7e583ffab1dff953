// SIGTERM turns into a readable request instead of ending the process, and its earlier handling comes back.
#include "platform/system/TerminationSignal.h"

#include "SignalHandling.h"

#include <gtest/gtest.h>

#include <csignal>

using tessary::platform::TerminationSignal;
using tessary::test::currentHandlerOf;

TEST (TerminationSignal, SignalsBecomeOneRequestUntilTaken)
{
    TerminationSignal signal;
    ASSERT_GE (signal.getDescriptor(), 0);
    EXPECT_FALSE (signal.takeRequests()) << "nothing came yet";

    // std::raise returns only after the handler has run, so the request can be taken at once,
    // without a wait. Under the default action the first turn would end the test process.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ (std::raise (SIGTERM), 0) << "the process lives on";

    EXPECT_TRUE (signal.takeRequests());
    EXPECT_FALSE (signal.takeRequests()) << "several signals make one request";

    ASSERT_EQ (std::raise (SIGTERM), 0);
    EXPECT_TRUE (signal.takeRequests()) << "a later signal is a request of its own";
}

TEST (TerminationSignal, TheEarlierHandlingIsBackWhenItGoes)
{
    // Ignoring is not the default action, so putting back SIG_DFL instead of the saved handling
    // would fail the last check.
    std::signal (SIGTERM, SIG_IGN);
    {
        const TerminationSignal signal;
        EXPECT_NE (currentHandlerOf (SIGTERM), SIG_IGN);
    }
    EXPECT_EQ (currentHandlerOf (SIGTERM), SIG_IGN);
    // Handling belongs to the whole process: SIGTERM must not stay ignored for what runs next.
    std::signal (SIGTERM, SIG_DFL);

    const TerminationSignal again;
    EXPECT_GE (again.getDescriptor(), 0) << "one at a time, but one after another";
}
