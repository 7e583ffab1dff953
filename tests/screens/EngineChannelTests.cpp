// Messages between the application and its page engine over a real pair of sockets: one packet each up to a
// packet's size, longer ones as runs of packets joined back, and runs that break off dropped, never joined to
// what follows.
#include "screens/browser/EngineChannel.h"

#include <gtest/gtest.h>

#include <string>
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

    /** Every whole message that waits, in order, reading until nothing waits. */
    std::vector<std::string> receiveAll()
    {
        std::vector<std::string> messages;
        std::string message;
        for (;;)
        {
            const auto received = receiving.receive (message);
            if (received == EngineChannel::Received::message)
                messages.push_back (message);
            else if (received != EngineChannel::Received::part)
                return messages;
        }
    }
};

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
    const EngineChannel sending (std::move (sender));
    const std::size_t lengths[] = { 1, 100, PacketChannel::maxMessageBytes - 7, PacketChannel::maxMessageBytes - 6,
                                    PacketChannel::maxMessageBytes, 70000, 3 * PacketChannel::maxMessageBytes + 1 };

    for (const auto length : lengths)
    {
        SCOPED_TRACE (length);
        const auto text = address (length);
        ASSERT_TRUE (sending.send ({ EngineMessage::loaded, text }));
        ASSERT_TRUE (sending.send ({ EngineMessage::pong, {} }));
        EXPECT_EQ (receiveAll(), (std::vector<std::string> { "loaded " + text, "pong" }));
    }
}

TEST_F (EngineChannelTest, AMessageBeyondTheLimitOrEmptyIsNotSent)
{
    const EngineChannel sending (std::move (sender));
    EXPECT_FALSE (sending.send ({ EngineMessage::loaded, address (EngineChannel::maxMessageBytes) }));
    EXPECT_FALSE (sending.send ({ {}, {} }));
    EXPECT_TRUE (receiveAll().empty());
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
