#include "screens/browser/EngineChannel.h"

#include <algorithm>
#include <charconv>

namespace tessary
{
namespace
{
constexpr std::string_view runStart = "long";
constexpr std::string_view runMore = "more";
} // namespace

EngineChannel::EngineChannel (platform::PacketChannel channelToUse) : channel (std::move (channelToUse)) {}

bool EngineChannel::send (const EngineMessage& message) const
{
    const auto text = message.toText();

    if (text.size() > maxMessageBytes)
        return false;

    if (text.size() <= platform::PacketChannel::maxMessageBytes)
        return channel.send (text);

    const auto header = std::string (runStart) + " " + std::to_string (text.size()) + " ";
    const auto firstBytes = platform::PacketChannel::maxMessageBytes - header.size();

    if (! channel.send (header + text.substr (0, firstBytes)))
        return false;

    const auto moreBytes = platform::PacketChannel::maxMessageBytes - runMore.size() - 1;

    for (auto start = firstBytes; start < text.size(); start += moreBytes)
        if (! channel.send (std::string (runMore) + " " + text.substr (start, moreBytes)))
            return false;

    return true;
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
        const auto lengthEnd = std::min (parts.text.find (' '), parts.text.size());
        std::size_t length = 0;
        const auto [end, error] = std::from_chars (parts.text.data(), parts.text.data() + lengthEnd, length);

        // A run that cannot be whole, or would be too long, is dropped with the packets that follow it.
        const bool usable = error == std::errc() && end == parts.text.data() + lengthEnd && lengthEnd < parts.text.size()
                            && length <= maxMessageBytes && length > parts.text.size() - lengthEnd - 1;
        joined.assign (usable ? parts.text.substr (lengthEnd + 1) : std::string_view());
        expectedBytes = usable ? length : 0;
        return Received::part;
    }

    if (parts.word == runMore)
    {
        if (expectedBytes == 0)
            return Received::part;

        joined.append (parts.text);

        if (joined.size() < expectedBytes)
            return Received::part;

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
    message = std::move (packet);
    return Received::message;
}
} // namespace tessary
