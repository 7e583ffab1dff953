// Messages between the application and its page engine over a real pair of sockets: one packet each up to a
// packet's size, longer ones as runs of packets joined back, and runs that break off dropped, never joined to
// what follows. A run that the socket cannot take at once goes on where it stopped, with what follows behind it,
// while the other end reads in a thread of its own.
#include "screens/browser/EngineChannel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using tessary::EngineChannel;
using tessary::EngineMessage;
using tessary::platform::PacketChannel;

namespace
{
class EngineChannelTest : public ::testing::Test
{
protected:
    std::pair<PacketChannel, PacketChannel> ends = *PacketChannel::makePair();
    PacketChannel& sender = ends.first; // for packets made by hand; an EngineChannel takes it over for the rest
    EngineChannel receiving { std::move (ends.second) };

    /** Every whole message that waits, in order, reading until nothing waits; what `sending` keeps waiting is
        sent on meanwhile. */
    std::vector<std::string> receiveAll (EngineChannel* sending = nullptr)
    {
        std::vector<std::string> messages;
        std::string message;
        for (;;)
        {
            const auto received = receiving.receive (message);
            if (received == EngineChannel::Received::message)
                messages.push_back (message);
            else if (received == EngineChannel::Received::nothingYet && sending != nullptr && sending->isSending())
                sending->sendWaiting();
            else if (received != EngineChannel::Received::part)
                return messages;
        }
    }
};

/** One end of the channel as a side of it uses it: it sends what it was given to send, answers each ping with
    a pong and sends on what waits whenever the socket takes more, until it has received `count` messages and
    sent everything, or a minute has passed. What it received, in order. */
std::vector<std::string> talk (EngineChannel& channel, const std::vector<std::string>& toSend, std::size_t count)
{
    for (const auto& text : toSend)
        channel.send (EngineMessage::fromText (text));

    std::vector<std::string> received;
    std::string message;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (1);

    while ((received.size() < count || channel.isSending()) && std::chrono::steady_clock::now() < deadline)
    {
        channel.sendWaiting();
        const auto got = channel.receive (message);

        if (got == EngineChannel::Received::message)
        {
            received.push_back (message);
            if (message == EngineMessage::ping)
                channel.send ({ EngineMessage::pong, {} });
        }
        else if (got == EngineChannel::Received::ended)
        {
            break;
        }
        else if (got == EngineChannel::Received::nothingYet)
        {
            std::this_thread::yield();
        }
    }

    return received;
}

std::string address (std::size_t length)
{
    std::string text = "https://example.test/#";
    for (std::size_t i = text.size(); i < length; ++i)
        text += static_cast<char> ('a' + i % 26);
    return text;
}
} // namespace

TEST_F (EngineChannelTest, MessagesOfAnyLengthUpToTheLimitArriveWholeAndInOrder)
{
    EngineChannel sending (std::move (sender));
    const std::size_t lengths[] = { 1, 100, PacketChannel::maxMessageBytes - 7, PacketChannel::maxMessageBytes - 6,
                                    PacketChannel::maxMessageBytes, 70000, 3 * PacketChannel::maxMessageBytes + 1 };

    for (const auto length : lengths)
    {
        SCOPED_TRACE (length);
        const auto text = address (length);
        ASSERT_TRUE (sending.send ({ EngineMessage::loaded, text }));
        ASSERT_TRUE (sending.send ({ EngineMessage::pong, {} }));
        EXPECT_EQ (receiveAll (&sending), (std::vector<std::string> { "loaded " + text, "pong" }));
    }
}

TEST_F (EngineChannelTest, AMessageBeyondTheLimitOrEmptyIsNotSent)
{
    EngineChannel sending (std::move (sender));
    EXPECT_FALSE (sending.send ({ EngineMessage::loaded, address (EngineChannel::maxMessageBytes) }));
    EXPECT_FALSE (sending.send ({ {}, {} }));
    EXPECT_FALSE (sending.isSending());
    EXPECT_TRUE (receiveAll().empty());
}

TEST_F (EngineChannelTest, LongMessagesArriveWholeBothWaysWhileTheEngineAnswersAPing)
{
    // Each side's message is as long as given, word included; the application pings first, so the engine's pong
    // waits behind the rest of its own run.
    for (const std::size_t length : { std::size_t (1) << 20, EngineChannel::maxMessageBytes })
    {
        SCOPED_TRACE (length);
        auto [applicationEnd, engineEnd] = *PacketChannel::makePair();
        const auto navigate = "navigate " + address (length - 9);
        const auto loaded = "loaded " + address (length - 7);

        std::vector<std::string> engineReceived;
        std::thread engine ([&, end = std::move (engineEnd)]() mutable
        {
            EngineChannel channel (std::move (end));
            engineReceived = talk (channel, { loaded }, 2);
        });

        EngineChannel application (std::move (applicationEnd));
        const auto applicationReceived = talk (application, { "ping", navigate }, 2);
        engine.join();

        EXPECT_TRUE (applicationReceived == (std::vector<std::string> { loaded, "pong" }))
            << "the application received " << applicationReceived.size() << " messages";
        EXPECT_TRUE (engineReceived == (std::vector<std::string> { "ping", navigate }))
            << "the engine received " << engineReceived.size() << " messages";
    }
}

TEST_F (EngineChannelTest, RunsThatCannotBeJoinedAreDroppedAndWhatFollowsArrivesAlone)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> packets;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { "BrokenOffBeforeAMessage", { "long 20 loaded https", "pong" }, { "pong" } },
        { "BrokenOffBeforeANewRun", { "long 20 loaded https", "long 12 loaded ", "more x://y" }, { "loaded x://y" } },
        { "MoreWithoutARun", { "more tail", "pong" }, { "pong" } },
        { "MoreThanAnnounced", { "long 12 loaded ", "more x://yz", "more z", "pong" }, { "pong" } },
        { "LengthNotANumber", { "long twelve loaded ", "more x://y", "pong" }, { "pong" } },
        { "LengthWithoutText", { "long 12", "more loaded x://y", "pong" }, { "pong" } },
        { "LengthBeyondTheLimit", { "long " + std::to_string (EngineChannel::maxMessageBytes + 1) + " loaded ", "more x", "pong" },
          { "pong" } },
        { "LengthOfTheFirstPacketAlone", { "long 7 loaded ", "pong" }, { "pong" } },
        { "JoinedAcrossThreePackets", { "long 12 load", "more ed x:", "more //y" }, { "loaded x://y" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (const auto& packet : c.packets)
            ASSERT_TRUE (sender.send (packet));
        EXPECT_EQ (receiveAll(), c.expected);
    }
}

TEST_F (EngineChannelTest, TheOtherEndClosingEndsTheChannelAndDropsAHalfRun)
{
    ASSERT_TRUE (sender.send ("long 20 loaded https"));
    sender.close();

    std::string message;
    EXPECT_EQ (receiving.receive (message), EngineChannel::Received::part);
    EXPECT_EQ (receiving.receive (message), EngineChannel::Received::ended);
}
