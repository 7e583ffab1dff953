#pragma once

#include "screens/browser/EngineMessage.h"

#include "platform/system/PacketChannel.h"

#include <cstddef>
#include <deque>
#include <string>

namespace tessary
{
/** One end of the channel between the application and its page engine, carrying EngineMessages of any length
    up to maxMessageBytes: a message longer than one packet of the channel goes as a run of packets (the first
    with the word "long" and the whole message's length, the others with "more"), which the other end joins
    back. A run that breaks off (the other end closed in the middle) is dropped whole at the other end, never
    joined to a later message.

    Neither sending nor reading ever waits. What cannot go at once waits here, in order: the rest of a run
    goes on from the packet where it stopped once the other end has read, and the messages behind it follow,
    so a run of any length up to the limit arrives whole however slowly the other end reads.

    @code
    EngineChannel channel (std::move (packetChannelEnd));
    channel.send ({ EngineMessage::loaded, address });
    // while channel.isSending(): when getDescriptor() turns writable,
    channel.sendWaiting();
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

    /** Sends `message` behind those still waiting, in several packets when it needs them, as far as it can go
        now; the rest waits for sendWaiting. False, and nothing kept, when it could never go: it is empty or
        longer than maxMessageBytes. */
    bool send (const EngineMessage& message);

    /** Sends on what waits, from the packet where it stopped, as far as it can go now; true once nothing
        waits. */
    bool sendWaiting();

    /** True while something waits to be sent: the caller then calls sendWaiting whenever the descriptor turns
        writable. */
    bool isSending() const noexcept { return ! waiting.empty(); }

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

    /** The descriptor to watch for reading (ready when a packet waits or the channel has ended), and for writing
        while isSending. */
    int getDescriptor() const noexcept { return channel.getDescriptor(); }

private:
    platform::PacketChannel channel;
    std::string joined;
    std::size_t expectedBytes = 0; // 0: no run under way
    std::deque<std::string> waiting; // whole messages, the first one maybe in part sent already
    std::size_t sentOfFirst = 0;     // the bytes of the first waiting message that have gone

    /** A packet to send, and how many bytes of its message it carries. */
    struct Packet
    {
        std::string bytes;
        std::size_t carried = 0;
    };

    Received take (std::string& packet, std::string& message);
    Packet nextPacketOf (const std::string& text) const;
};
} // namespace tessary
