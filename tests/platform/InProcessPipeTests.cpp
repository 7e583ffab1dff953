// Finding the pipe whose two ends this process holds among the descriptors opened since a moment, as a library
// makes one to tell a thread of its own to end; and the byte written into it, read by that thread.
#include "platform/InProcessPipe.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <thread>

using tessary::platform::getOpenDescriptors;
using tessary::platform::InProcessPipe;

namespace
{
/** A pipe of this process's own, closed at the end of the test. */
struct Pipe
{
    std::array<int, 2> ends { -1, -1 };

    Pipe() { EXPECT_EQ (::pipe (ends.data()), 0); }
    ~Pipe() { closeWriteEnd(), closeReadEnd(); }

    void closeReadEnd() { ::close (std::exchange (ends[0], -1)); }
    void closeWriteEnd() { ::close (std::exchange (ends[1], -1)); }
};
} // namespace

TEST (InProcessPipe, IsFoundOnlyWhenExactlyOnePipeWithBothEndsHereWasOpened)
{
    struct Case
    {
        const char* name;
        int pipes;           // pipes opened since the snapshot
        bool oneEndClosed;   // of each, as when the other end went to a child process
        bool found;
    };
    const Case cases[] = {
        { "none", 0, false, false },
        { "one", 1, false, true },
        { "one whose write end went elsewhere", 1, true, false },
        { "two", 2, false, false },
    };

    for (const auto& c : cases)
    {
        const auto before = getOpenDescriptors();
        const auto other = ::open ("/dev/null", O_RDONLY); // not a pipe
        std::vector<std::unique_ptr<Pipe>> pipes;
        for (int i = 0; i < c.pipes; ++i)
        {
            pipes.push_back (std::make_unique<Pipe>());
            if (c.oneEndClosed)
                pipes.back()->closeWriteEnd();
        }

        const auto found = InProcessPipe::findOpenedSince (before);
        EXPECT_EQ (found.has_value(), c.found) << c.name;
        if (found.has_value() && ! pipes.empty())
        {
            EXPECT_EQ (found->readEnd, pipes.front()->ends[0]) << c.name;
            EXPECT_EQ (found->writeEnd, pipes.front()->ends[1]) << c.name;
        }
        ::close (other);
    }
}

TEST (InProcessPipe, TellsWhenTheByteWrittenHasBeenRead)
{
    const auto before = getOpenDescriptors();
    const Pipe pipe;
    const auto found = InProcessPipe::findOpenedSince (before);
    ASSERT_TRUE (found.has_value());

    EXPECT_TRUE (found->isEmpty());
    ASSERT_TRUE (found->writeByte());
    EXPECT_FALSE (found->isEmpty());

    // A thread waiting on the read end takes it, as the library's thread does.
    std::thread reader ([&] { char byte = 1; EXPECT_EQ (::read (pipe.ends[0], &byte, 1), 1); });
    reader.join();
    EXPECT_TRUE (found->isEmpty());
}
