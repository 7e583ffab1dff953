/*
 * Checks a wait on several descriptors that a deadline, wake() or stop() can end. An empty result
 * means stopped; otherwise there is one flag for each descriptor, in the order given, and all of
 * them are false after a wake or a deadline. A wake is used up by one wait, while a stop holds for
 * good. In the tests with a second thread the signal may come before or during its wait, and the
 * outcome must be the same.
 */
#include "platform/system/StoppableWait.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

using tessary::platform::StoppableWait;

namespace
{
/** A pipe whose ends close with the object. */
class Pipe
{
public:
    Pipe() { EXPECT_EQ (::pipe (ends.data()), 0); }
    ~Pipe()
    {
        closeWriteEnd();
        ::close (ends[0]);
    }

    Pipe (const Pipe&) = delete;
    Pipe& operator= (const Pipe&) = delete;

    int readEnd() const noexcept { return ends[0]; }
    // Nothing here reads the byte back, so the read end stays readable from now on.
    void put() const { EXPECT_EQ (::write (ends[1], "x", 1), 1); }

    void closeWriteEnd()
    {
        // The exchange leaves -1 behind, so the destructor's second call does nothing. Closing the
        // old number again could hit a descriptor that has since been given the same one.
        if (ends[1] >= 0)
            ::close (std::exchange (ends[1], -1));
    }

private:
    std::array<int, 2> ends { -1, -1 };
};

TEST (StoppableWait, SaysWhichDescriptorsCanBeRead)
{
    StoppableWait wait;
    ASSERT_TRUE (wait.isValid());
    Pipe quiet, written, hungUp;
    written.put();
    hungUp.closeWriteEnd();

    const std::vector<int> descriptors { quiet.readEnd(), written.readEnd(), hungUp.readEnd() };
    const auto readable = wait.waitUntilReadable (descriptors, std::nullopt);

    ASSERT_TRUE (readable.has_value());
    EXPECT_EQ (*readable, (std::vector<bool> { false, true, true })) << "a hung-up end counts: its read sees the end";
}

TEST (StoppableWait, ADeadlineEndsTheWaitWithNoneReadable)
{
    StoppableWait wait;
    Pipe quiet;
    const std::vector<int> descriptors { quiet.readEnd() };

    using std::chrono::milliseconds;

    for (const auto fromNow : { milliseconds (-10), milliseconds (0), milliseconds (30) })
    {
        SCOPED_TRACE (fromNow.count());
        const auto deadline = std::chrono::steady_clock::now() + fromNow;
        const auto readable = wait.waitUntilReadable (descriptors, deadline);

        ASSERT_TRUE (readable.has_value());
        EXPECT_EQ (*readable, (std::vector<bool> { false }));
        // Remaining time must not be rounded down: 29.6 ms cut to 29 would end the wait too early.
        EXPECT_GE (std::chrono::steady_clock::now(), deadline) << "not before the deadline";
    }
}

TEST (StoppableWait, WakesBeforeAWaitEndThatOneWaitOnly)
{
    StoppableWait wait;
    Pipe quiet;
    const std::vector<int> descriptors { quiet.readEnd() };
    // Two wakes before the wait count as one: the first wait uses up both, and the next runs its
    // full 30 ms.
    wait.wake();
    wait.wake();

    const auto woken = wait.waitUntilReadable (descriptors, std::nullopt);
    ASSERT_TRUE (woken.has_value());
    EXPECT_EQ (*woken, (std::vector<bool> { false }));

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (30);
    EXPECT_TRUE (wait.waitUntilReadable (descriptors, deadline).has_value());
    EXPECT_GE (std::chrono::steady_clock::now(), deadline) << "the next wait lasts to its deadline";
}

TEST (StoppableWait, AWakeFromAnotherThreadEndsTheWait)
{
    StoppableWait wait;
    Pipe quiet;
    std::optional<std::vector<bool>> result;

    std::thread waiter ([&] { result = wait.waitUntilReadable (std::vector<int> { quiet.readEnd() }, std::nullopt); });
    wait.wake();
    waiter.join();

    ASSERT_TRUE (result.has_value()) << "woken, not stopped";
    EXPECT_EQ (*result, (std::vector<bool> { false }));
}

TEST (StoppableWait, StopEndsAWaitOnAnotherThreadAndEveryLaterOne)
{
    StoppableWait wait;
    Pipe quiet, written;
    // The outer optional tells whether the thread stored a result at all, the inner one is that
    // result. Without the outer, a thread that stored nothing would look like a stopped wait.
    std::optional<std::optional<std::vector<bool>>> result;

    std::thread waiter ([&] { result = wait.waitUntilReadable (std::vector<int> { quiet.readEnd() }, std::nullopt); });
    wait.stop();
    waiter.join();

    ASSERT_TRUE (result.has_value());
    EXPECT_FALSE (result->has_value()) << "stopped";

    written.put();
    EXPECT_FALSE (wait.waitUntilReadable (std::vector<int> { written.readEnd() }, std::nullopt).has_value())
        << "a later wait ends at once, even with a descriptor to read";
}
} // namespace
