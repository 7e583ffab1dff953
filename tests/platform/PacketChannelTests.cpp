// The message channel between the application and a process it starts: whole messages in order, the end of the
// other side, the sizes that go through, and descriptors that no started program inherits.
#include "platform/system/PacketChannel.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using tessary::platform::PacketChannel;
using Received = PacketChannel::Received;

namespace
{
std::pair<PacketChannel, PacketChannel> makePair()
{
    auto pair = PacketChannel::makePair();

    if (! pair.has_value())
        throw std::runtime_error ("no socket pair");

    return std::move (*pair);
}

bool isClosedOnExec (int descriptor)
{
    const auto flags = ::fcntl (descriptor, F_GETFD);
    return flags >= 0 && (flags & FD_CLOEXEC) != 0;
}

/** Both ends taken over from descriptors made here without the channel's own flags, as descriptors that a
    process inherits may be: they would wait on a full or an empty socket. */
std::pair<PacketChannel, PacketChannel> adoptBlockingPair()
{
    int ends[2];

    if (::socketpair (AF_UNIX, SOCK_SEQPACKET, 0, ends) != 0)
        throw std::runtime_error ("no socket pair");

    return { PacketChannel::adopt (ends[0]), PacketChannel::adopt (ends[1]) };
}

/** A way to come by a connected pair of ends. */
struct EndsKind
{
    const char* name;
    std::pair<PacketChannel, PacketChannel> (*make)();
};

// Names the case in the test list, instead of its bytes.
void PrintTo (const EndsKind& kind, std::ostream* out)
{
    *out << kind.name;
}

class PacketChannelEnds : public ::testing::TestWithParam<EndsKind>
{
};

/** Sends `bytes` as one packet straight on the socket, past the channel's own checks, as a faulty or hostile
    other side could. */
void sendRaw (int descriptor, const std::string& bytes)
{
    ASSERT_EQ (::send (descriptor, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL), static_cast<ssize_t> (bytes.size()));
}

/** Everything that waits on `channel`, one receive per message, and what the last receive said. */
std::pair<std::vector<std::string>, Received> receiveAll (const PacketChannel& channel)
{
    std::vector<std::string> messages;
    std::string message;
    auto received = Received::message;

    while ((received = channel.receive (message)) == Received::message)
        messages.push_back (message);

    return { messages, received };
}
} // namespace

TEST (PacketChannel, MessagesArriveWholeAndInOrderOnePerReceive)
{
    auto [mine, theirs] = makePair();
    const std::vector<std::string> sent { "navigate https://example.test/a b", "x", "ping", std::string (3000, 'z'),
                                          std::string ("with\0zero", 9), "\xc3\xa9t\xc3\xa9" };

    for (const auto& message : sent)
        ASSERT_TRUE (mine.send (message)) << message;

    const auto [messages, last] = receiveAll (theirs);
    EXPECT_EQ (messages, sent);
    EXPECT_EQ (last, Received::nothingYet);
}

TEST (PacketChannel, BothDirectionsCarryMessages)
{
    auto [mine, theirs] = makePair();
    ASSERT_TRUE (mine.send ("ping"));
    ASSERT_TRUE (theirs.send ("pong"));

    std::string message;
    ASSERT_EQ (theirs.receive (message), Received::message);
    EXPECT_EQ (message, "ping");
    ASSERT_EQ (mine.receive (message), Received::message);
    EXPECT_EQ (message, "pong");
}

TEST (PacketChannel, NothingYetWhileNothingWaits)
{
    auto [mine, theirs] = makePair();
    std::string message = "untouched";

    EXPECT_EQ (theirs.receive (message), Received::nothingYet);
    EXPECT_EQ (mine.receive (message), Received::nothingYet);
    EXPECT_EQ (message, "untouched");
}

TEST (PacketChannel, WhatWasSentBeforeTheOtherEndClosedIsReadThenTheEnd)
{
    auto [mine, theirs] = makePair();
    ASSERT_TRUE (mine.send ("loaded https://example.test/"));
    ASSERT_TRUE (mine.send ("cancelled"));
    mine.close();

    const auto [messages, last] = receiveAll (theirs);
    EXPECT_EQ (messages, (std::vector<std::string> { "loaded https://example.test/", "cancelled" }));
    EXPECT_EQ (last, Received::ended);

    std::string message;
    EXPECT_EQ (theirs.receive (message), Received::ended) << "the end stays";
}

TEST (PacketChannel, TheOtherEndGoneByDestructionReadsAsTheEnd)
{
    auto pair = makePair();
    const PacketChannel theirs = std::move (pair.second);
    {
        const PacketChannel mine = std::move (pair.first);
    }

    std::string message;
    EXPECT_EQ (theirs.receive (message), Received::ended);
}

TEST (PacketChannel, AClosedEndReadsTheEndAndSendsNothing)
{
    auto [mine, theirs] = makePair();
    ASSERT_TRUE (theirs.send ("waiting"));
    mine.close();

    std::string message;
    EXPECT_EQ (mine.receive (message), Received::ended);
    EXPECT_FALSE (mine.send ("ping"));
    EXPECT_EQ (mine.getDescriptor(), -1);
}

TEST (PacketChannel, SendingToAnEndThatClosedFailsWithoutEndingThisProcess)
{
    // Without care the system ends a process that writes to a socket whose reader has gone (SIGPIPE).
    auto [mine, theirs] = makePair();
    theirs.close();

    EXPECT_FALSE (mine.send ("ping"));
    EXPECT_FALSE (mine.send ("ping")) << "and again";
}

TEST (PacketChannel, SendRefusesWhatCouldNotArriveAsOneMessage)
{
    auto [mine, theirs] = makePair();

    EXPECT_FALSE (mine.send ("")) << "an empty packet reads as the end of the channel";
    EXPECT_FALSE (mine.send (std::string (PacketChannel::maxMessageBytes + 1, 'a')));
    EXPECT_FALSE (mine.send (std::string (4 * PacketChannel::maxMessageBytes, 'a')));

    const auto [messages, last] = receiveAll (theirs);
    EXPECT_TRUE (messages.empty());
    EXPECT_EQ (last, Received::nothingYet) << "nothing went, and the channel has not ended";
}

TEST (PacketChannel, AMessageOfTheLargestSizeGoesThroughWhole)
{
    auto [mine, theirs] = makePair();
    std::string largest (PacketChannel::maxMessageBytes, '\0');

    for (std::size_t i = 0; i < largest.size(); ++i)
        largest[i] = static_cast<char> ('a' + i % 26);

    ASSERT_TRUE (mine.send (largest));
    ASSERT_TRUE (mine.send ("after"));

    const auto [messages, last] = receiveAll (theirs);
    ASSERT_EQ (messages.size(), 2u);
    EXPECT_TRUE (messages[0] == largest) << "received " << messages[0].size() << " bytes";
    EXPECT_EQ (messages[1], "after");
}

TEST (PacketChannel, ALongerPacketFromTheOtherSideIsSkippedAndTheNextOneRead)
{
    auto [mine, theirs] = makePair();

    for (const auto size : { PacketChannel::maxMessageBytes + 1, 2 * PacketChannel::maxMessageBytes })
    {
        SCOPED_TRACE (size);
        ASSERT_NO_FATAL_FAILURE (sendRaw (mine.getDescriptor(), std::string (size, 'L')));
        ASSERT_TRUE (mine.send ("next"));

        const auto [messages, last] = receiveAll (theirs);
        EXPECT_EQ (messages, std::vector<std::string> { "next" });
        EXPECT_EQ (last, Received::nothingYet);
    }
}

TEST (PacketChannel, OnlyLongerPacketsWaitingReadAsNothingYet)
{
    auto [mine, theirs] = makePair();
    ASSERT_NO_FATAL_FAILURE (sendRaw (mine.getDescriptor(), std::string (PacketChannel::maxMessageBytes + 1, 'L')));
    ASSERT_NO_FATAL_FAILURE (sendRaw (mine.getDescriptor(), std::string (PacketChannel::maxMessageBytes + 7, 'L')));

    std::string message = "untouched";
    EXPECT_EQ (theirs.receive (message), Received::nothingYet);
    EXPECT_EQ (message, "untouched");
}

TEST_P (PacketChannelEnds, ASendThatCannotGoAtOnceIsRefusedAndNotWaitedFor)
{
    auto [mine, theirs] = GetParam().make();
    const std::string message (1024, 'f');

    // The system holds a few hundred kilobytes for an unread socket; far more tries than that fit.
    int sent = 0;

    while (sent < 100000 && mine.send (message))
        ++sent;

    ASSERT_LT (sent, 100000) << "the other end never filled up";

    std::string received;
    ASSERT_EQ (theirs.receive (received), Received::message);
    EXPECT_EQ (received, message);
    EXPECT_TRUE (mine.send (message)) << "room again once the other end read";
}

INSTANTIATE_TEST_SUITE_P (Kinds, PacketChannelEnds,
                          ::testing::Values (EndsKind { "Made", makePair }, EndsKind { "AdoptedBlocking", adoptBlockingPair }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (PacketChannel, NoStartedProgramInheritsEitherEnd)
{
    const auto [mine, theirs] = makePair();

    EXPECT_TRUE (isClosedOnExec (mine.getDescriptor()));
    EXPECT_TRUE (isClosedOnExec (theirs.getDescriptor()));
}

TEST (PacketChannel, AnAdoptedDescriptorIsClosedOnExecAndCarriesMessages)
{
    // As a started program finds its end: open, and inherited without the mark. Made blocking here on purpose:
    // the adopted end must not wait either.
    int ends[2];
    ASSERT_EQ (::socketpair (AF_UNIX, SOCK_SEQPACKET, 0, ends), 0);
    ASSERT_FALSE (isClosedOnExec (ends[0]));

    const auto adopted = PacketChannel::adopt (ends[0]);
    EXPECT_EQ (adopted.getDescriptor(), ends[0]);
    EXPECT_TRUE (isClosedOnExec (ends[0]));

    std::string message;
    EXPECT_EQ (adopted.receive (message), Received::nothingYet);

    ASSERT_NO_FATAL_FAILURE (sendRaw (ends[1], "navigate https://example.test/"));
    ASSERT_EQ (adopted.receive (message), Received::message);
    EXPECT_EQ (message, "navigate https://example.test/");

    ASSERT_TRUE (adopted.send ("starting https://example.test/"));
    char buffer[64] {};
    EXPECT_EQ (::recv (ends[1], buffer, sizeof (buffer), MSG_DONTWAIT), 30);
    EXPECT_STREQ (buffer, "starting https://example.test/");

    ::close (ends[1]);
    EXPECT_EQ (adopted.receive (message), Received::ended);
}

TEST (PacketChannel, AMovedEndKeepsTheConnection)
{
    auto [mine, theirs] = makePair();
    PacketChannel moved = std::move (mine);
    EXPECT_EQ (mine.getDescriptor(), -1);

    ASSERT_TRUE (moved.send ("ping"));
    std::string message;
    ASSERT_EQ (theirs.receive (message), Received::message);

    // Assigning over an end closes what it held: the other side of that connection reads the end.
    auto [other, othersPeer] = makePair();
    moved = std::move (other);
    EXPECT_EQ (theirs.receive (message), Received::ended);
    EXPECT_TRUE (moved.send ("pong"));
    ASSERT_EQ (othersPeer.receive (message), Received::message);
    EXPECT_EQ (message, "pong");
}
