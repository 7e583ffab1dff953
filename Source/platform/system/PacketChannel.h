#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tessary::platform
{
/** One end of a connected pair of local sockets that carry whole messages: each message sent arrives whole and
    alone, up to maxMessageBytes, or not at all. Neither end ever waits: a message that cannot go at once is not
    sent, and a receive with nothing to read says so.

    The application keeps one end and hands the other to a process it starts (startOwnedProcess); the other
    process takes its end over with adopt. When either end closes, the other reads the end of the channel.

    @code
    auto [mine, theirs] = *PacketChannel::makePair();
    mine.send ("ping");
    std::string message;
    while (theirs.receive (message) == PacketChannel::Received::message) { ... }
    @endcode

    One thread at a time per end. */
class PacketChannel
{
public:
    /** The largest message that goes through. */
    static constexpr std::size_t maxMessageBytes = 64 * 1024;

    /** A new pair, both ends closed in any program this process starts; nothing when no socket could be had. */
    static std::optional<std::pair<PacketChannel, PacketChannel>> makePair();

    /** Takes over `descriptor`, an end that this process was started with. */
    static PacketChannel adopt (int descriptor);

    PacketChannel (PacketChannel&& other) noexcept;
    PacketChannel& operator= (PacketChannel&& other) noexcept;
    PacketChannel (const PacketChannel&) = delete;
    PacketChannel& operator= (const PacketChannel&) = delete;

    /** Closes this end. */
    ~PacketChannel();

    /** Closes this end now: the other end reads the end of the channel. */
    void close() noexcept;

    /** Sends `message` whole; false when it cannot go now (the other end is gone or not reading) or never
        (an empty message, or one longer than maxMessageBytes). */
    bool send (std::string_view message) const;

    enum class Received
    {
        message,   ///< one message, put into the caller's string
        nothingYet,
        ended      ///< the other end is closed, or the channel failed; nothing more will come
    };

    /** Takes the next message, if one waits. A message longer than maxMessageBytes is skipped. */
    Received receive (std::string& message) const;

    /** The descriptor to watch for reading: ready when a message waits or the channel has ended. */
    int getDescriptor() const noexcept { return descriptor; }

private:
    explicit PacketChannel (int descriptor) noexcept;

    int descriptor = -1;
};
} // namespace tessary::platform
