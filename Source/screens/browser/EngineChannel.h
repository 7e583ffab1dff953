#pragma once

#include "screens/browser/EngineMessage.h"

#include "platform/system/PacketChannel.h"

#include <cstddef>
#include <string>

namespace tessary
{
/** One end of the channel between the application and its page engine, carrying EngineMessages of any length
    up to maxMessageBytes: a message longer than one packet of the channel goes as a run of packets (the first
    with the word "long" and the whole message's length, the others with "more"), which the other end joins
    back. A run that breaks off (a packet could not go) is dropped whole at the other end, never joined to a
    later message.

    Like the packets, a message that cannot go at once is not sent, and reading never waits.

    @code
    EngineChannel channel (std::move (packetChannelEnd));
    channel.send ({ EngineMessage::loaded, address });
    std::string message;
    while (channel.receive (message) != EngineChannel::Received::nothingYet) { ... }
    @endcode

    One thread at a time. */
class EngineChannel
{
public:
    /** The descriptor number under which the engine program finds its end of the channel. */
    static constexpr int engineEndNumber = 3;

    /** The longest message that goes through, joined. */
    static constexpr std::size_t maxMessageBytes = 8 * 1024 * 1024;

    explicit EngineChannel (platform::PacketChannel channel);

    /** Sends `message`, in several packets when it needs them; false when it did not go whole (the other end is
        gone or not reading, or the message is empty or longer than maxMessageBytes). */
    bool send (const EngineMessage& message) const;

    enum class Received
    {
        message,   ///< a whole message, put into the caller's string
        part,      ///< a packet that belongs to a longer message, kept until the message is whole
        nothingYet,
        ended      ///< the other end is closed, or the channel failed; nothing more will come
    };

    /** Reads one packet, if one waits. */
    Received receive (std::string& message);

    /** Closes this end now: the other end reads the end of the channel. */
    void close() noexcept { channel.close(); }

    /** The descriptor to watch for reading: ready when a packet waits or the channel has ended. */
    int getDescriptor() const noexcept { return channel.getDescriptor(); }

private:
    platform::PacketChannel channel;
    std::string joined;
    std::size_t expectedBytes = 0; // 0: no run under way

    Received take (std::string& packet, std::string& message);
};
} // namespace tessary
