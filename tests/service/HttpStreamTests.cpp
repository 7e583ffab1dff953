// The transport on its own: cancel from another thread while waiting for a reply, the inactivity limit, redirects
// that would leave https, and the body size limit.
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

    /** Returns once the service holds the request to the slow address, so that a cancel meets a waiting open(),
        or after a minute, a guard against a request that never comes. */
    void waitForTheRequest() const
    {
        const auto giveUp = Clock::now() + std::chrono::minutes (1);
        while (service.requestsTo ("v1.0/resources").isEmpty() && Clock::now() < giveUp)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    test::LocalService service;
};

TEST_F (HttpStreamTest, CancelFromAnotherThreadEndsAnOpenThatWaitsForTheReply)
{
    HttpStream stream (service.url ("v1.0/resources"), postOptions (60000));
    std::atomic<bool> cancelled { false };
    Clock::time_point cancelledAt;

    std::thread canceller ([&] {
        waitForTheRequest();
        cancelledAt = Clock::now();
        stream.cancel();
        cancelled = true;
    });

    EXPECT_FALSE (stream.open());
    const auto ended = Clock::now();
    canceller.join();

    EXPECT_TRUE (cancelled.load());
    EXPECT_TRUE (stream.isCancelled());
    // Generous for a loaded machine, yet far below the 20 s that an ignored cancel would wait for the reply.
    EXPECT_LT (ended - cancelledAt, std::chrono::seconds (10));
    EXPECT_EQ (stream.getStatusCode(), 0);
}

TEST_F (HttpStreamTest, SilenceLongerThanTheInactivityLimitFails)
{
    HttpStream stream (service.url ("v1.0/resources"), postOptions (300));
    const auto start = Clock::now();
    EXPECT_FALSE (stream.open());
    // Far below the 20 s the reply takes; the margin is for a loaded machine.
    EXPECT_LT (Clock::now() - start, std::chrono::seconds (10));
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
TEST_F (HttpStreamTest, CancelCheckEndsAnOpenThatWaitsForTheReply)
{
    std::atomic<bool> cancelled { false };
    auto options = postOptions (60000);
    options.cancelRequested = [&cancelled] { return cancelled.load(); };
    HttpStream stream (service.url ("v1.0/resources"), options);

    std::thread canceller ([&] {
        waitForTheRequest();
        cancelled = true;
    });
    EXPECT_FALSE (stream.open());
    canceller.join();
    EXPECT_TRUE (stream.isCancelled());
}

TEST_F (HttpStreamTest, HttpsNeverFollowsARedirectToHttp)
{
    service.fail ({ { "endpoint", "files/links.csv" }, { "mode", "redirect" }, { "to_http", true } });

    HttpStream secure (service.url ("files/links.csv"), {});
    EXPECT_FALSE (secure.open());

    // The same redirect, met by a request that was plain from the start, is followed: the file is there.
    const auto plainAddress = service.state()["plain_base_url"].toString() + "files/links.csv";
    HttpStream plain (plainAddress.toStdString(), {});
    juce::MemoryBlock body;
    ASSERT_TRUE (plain.open());
    EXPECT_EQ (plain.getStatusCode(), 200);
    EXPECT_TRUE (plain.readAll (body));
    EXPECT_GT (body.getSize(), 0u);
}

TEST_F (HttpStreamTest, BodyOverTheLimitIsRefusedAnnouncedOrNot)
{
    constexpr std::int64_t limit = 1 << 20;

    for (const bool announced : { true, false })
    {
        SCOPED_TRACE (announced ? "announced" : "not announced");
        service.fail ({ { "endpoint", "files/links.csv" }, { "mode", "oversize" }, { "bytes", (juce::int64) limit + 1 },
                        { "announce", announced }, { "times", 1 } });
        HttpStream::Options options;
        options.maxBodyBytes = limit;
        HttpStream stream (service.url ("files/links.csv"), options);
        juce::MemoryBlock body;

        // A body that is not announced may already pass the limit while open() waits for the headers.
        EXPECT_FALSE (stream.open() && stream.readAll (body));
        EXPECT_TRUE (stream.isTooLarge());
        EXPECT_LE (static_cast<std::int64_t> (body.getSize()), limit);
        EXPECT_EQ (stream.getTotalLength(), announced ? limit + 1 : -1);
    }

    // Exactly the limit is fine.
    service.fail ({ { "endpoint", "files/links.csv" }, { "mode", "oversize" }, { "bytes", (juce::int64) limit }, { "times", 1 } });
    HttpStream::Options options;
    options.maxBodyBytes = limit;
    HttpStream stream (service.url ("files/links.csv"), options);
    juce::MemoryBlock body;
    ASSERT_TRUE (stream.open());
    EXPECT_TRUE (stream.readAll (body));
    EXPECT_EQ (static_cast<std::int64_t> (body.getSize()), limit);
    EXPECT_FALSE (stream.isTooLarge());
}
} // namespace
} // namespace tessary
