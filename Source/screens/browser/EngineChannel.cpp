/*
 * Long messages are cut into packets on the way out and joined again on the way in. Sending queues
 * the whole text, then drains the queue front first, building each packet afresh from the count of
 * bytes already gone. Receiving reads one packet per call and keeps a partial run between calls,
 * so the caller calls again until a message is whole.
 */
#include "screens/browser/EngineChannel.h"

#include <algorithm>
#include <charconv>

namespace tessary
{
namespace
{
// No message may use these as its own word, because take tests for them first.
constexpr std::string_view runStart = "long";
constexpr std::string_view runMore = "more";
} // namespace

EngineChannel::EngineChannel (platform::PacketChannel channelToUse) : channel (std::move (channelToUse)) {}

bool EngineChannel::send (const EngineMessage& message)
{
    auto text = message.toText();

    if (text.empty() || text.size() > maxMessageBytes)
        return false;

    waiting.push_back (std::move (text));
    sendWaiting();
    return true;
}

bool EngineChannel::sendWaiting()
{
    while (! waiting.empty())
    {
        const auto& text = waiting.front();
        const auto [packet, carried] = nextPacketOf (text);

        // A refused packet leaves sentOfFirst as it was, so the next call builds the same packet
        // again.
        if (! channel.send (packet))
            return false;

        sentOfFirst += carried;

        if (sentOfFirst == text.size())
        {
            waiting.pop_front();
            sentOfFirst = 0;
        }
    }

    return true;
}

EngineChannel::Packet EngineChannel::nextPacketOf (const std::string& text) const
{
    if (text.size() <= platform::PacketChannel::maxMessageBytes)
        return { text, text.size() };

    // With a packet limit of 100, a 250-byte text goes as "long 250 " plus 91 bytes, "more " plus
    // 95, then "more " plus 64.
    const auto prefix = sentOfFirst == 0 ? std::string (runStart) + " " + std::to_string (text.size()) + " "
                                         : std::string (runMore) + " ";
    const auto part = text.substr (sentOfFirst, platform::PacketChannel::maxMessageBytes - prefix.size());
    return { prefix + part, part.size() };
}

EngineChannel::Received EngineChannel::receive (std::string& message)
{
    std::string packet;
    const auto received = channel.receive (packet);

    if (received == platform::PacketChannel::Received::nothingYet)
        return Received::nothingYet;

    if (received == platform::PacketChannel::Received::ended)
    {
        joined.clear();
        expectedBytes = 0;
        return Received::ended;
    }

    return take (packet, message);
}

EngineChannel::Received EngineChannel::take (std::string& packet, std::string& message)
{
    const auto parts = EngineMessage::fromText (packet);

    if (parts.word == runStart)
    {
        // Without a space, lengthEnd is the whole size, which the check below refuses.
        const auto lengthEnd = std::min (parts.text.find (' '), parts.text.size());
        std::size_t length = 0;
        const auto [end, error] = std::from_chars (parts.text.data(), parts.text.data() + lengthEnd, length);

        // A run that cannot be whole, or would be too long, is dropped with the packets that follow it.
        const bool usable = error == std::errc() && end == parts.text.data() + lengthEnd && lengthEnd < parts.text.size()
                            && length <= maxMessageBytes && length > parts.text.size() - lengthEnd - 1;
        // Assigning, not appending, discards an unfinished earlier run.
        joined.assign (usable ? parts.text.substr (lengthEnd + 1) : std::string_view());
        expectedBytes = usable ? length : 0;
        return Received::part;
    }

    if (parts.word == runMore)
    {
        // The start of this run was refused or never seen.
        if (expectedBytes == 0)
            return Received::part;

        joined.append (parts.text);

        if (joined.size() < expectedBytes)
            return Received::part;

        // Too many bytes means the packets don't belong together.
        const bool whole = joined.size() == expectedBytes;
        expectedBytes = 0;

        if (! whole)
        {
            joined.clear();
            return Received::part;
        }

        message = std::move (joined);
        joined.clear();
        return Received::message;
    }

    // A message of its own: a run under way before it broke off.
    joined.clear();
    expectedBytes = 0;
    // This comes last because parts points into packet.
    message = std::move (packet);
    return Received::message;
}
} // namespace tessary
