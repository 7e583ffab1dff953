// The transport on its own: cancel from another thread while waiting for a reply, and the inactivity limit.
#include "service/HttpStream.h"

#include "LocalService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tessary
{
namespace
{
using Clock = std::chrono::steady_clock;

class HttpStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        service.useForThisProcess();
        service.fail ({ { "endpoint", "v1.0/resources" }, { "mode", "slow" }, { "delay_ms", 20000 } });
    }

    HttpStream::Options postOptions (int timeoutMs) const
    {
        HttpStream::Options options;
        options.method = "POST";
        options.body = "{}";
        options.connectTimeoutMs = timeoutMs;
        options.inactivityTimeoutMs = timeoutMs;
        return options;
    }

    test::LocalService service;
};

TEST_F (HttpStreamTest, CancelFromAnotherThreadEndsAnOpenThatWaitsForTheReply)
{
    HttpStream stream (service.url ("v1.0/resources"), postOptions (60000));
    std::atomic<bool> cancelled { false };
    Clock::time_point cancelledAt;

    std::thread canceller ([&] {
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        cancelledAt = Clock::now();
        stream.cancel();
        cancelled = true;
    });

    EXPECT_FALSE (stream.open());
    const auto ended = Clock::now();
    canceller.join();

    EXPECT_TRUE (cancelled.load());
    EXPECT_TRUE (stream.isCancelled());
    EXPECT_LT (ended - cancelledAt, std::chrono::milliseconds (1000));
    EXPECT_EQ (stream.getStatusCode(), 0);
}

TEST_F (HttpStreamTest, SilenceLongerThanTheInactivityLimitFails)
{
    HttpStream stream (service.url ("v1.0/resources"), postOptions (300));
    const auto start = Clock::now();
    EXPECT_FALSE (stream.open());
    EXPECT_LT (Clock::now() - start, std::chrono::seconds (3));
}

TEST_F (HttpStreamTest, ErrorStatusStillOpensWithItsBody)
{
    HttpStream stream (service.url ("files/none.bin"), {});
    juce::MemoryBlock body;
    ASSERT_TRUE (stream.open());
    EXPECT_EQ (stream.getStatusCode(), 404);
    EXPECT_TRUE (stream.readAll (body));
    EXPECT_EQ (static_cast<std::int64_t> (body.getSize()), stream.getTotalLength());
}
} // namespace
} // namespace tessary
