#include "platform/system/PacketChannel.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tessary::platform
{
std::optional<std::pair<PacketChannel, PacketChannel>> PacketChannel::makePair()
{
    int ends[2];

    if (::socketpair (AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
        return std::nullopt;

    return std::pair { PacketChannel (ends[0]), PacketChannel (ends[1]) };
}

PacketChannel PacketChannel::adopt (int descriptor)
{
    // Inherited descriptors carry no close-on-exec mark: the engine's own helper processes must not hold it.
    ::fcntl (descriptor, F_SETFD, FD_CLOEXEC);
    return PacketChannel (descriptor);
}

PacketChannel::PacketChannel (int descriptorToUse) noexcept : descriptor (descriptorToUse) {}

PacketChannel::PacketChannel (PacketChannel&& other) noexcept : descriptor (std::exchange (other.descriptor, -1)) {}

PacketChannel& PacketChannel::operator= (PacketChannel&& other) noexcept
{
    if (this != &other)
    {
        close();
        descriptor = std::exchange (other.descriptor, -1);
    }

    return *this;
}

PacketChannel::~PacketChannel()
{
    close();
}

void PacketChannel::close() noexcept
{
    if (descriptor >= 0)
        ::close (std::exchange (descriptor, -1));
}

bool PacketChannel::send (std::string_view message) const
{
    // An empty message would read as the end of the channel.
    if (descriptor < 0 || message.empty() || message.size() > maxMessageBytes)
        return false;

    ssize_t sent = 0;

    do
        sent = ::send (descriptor, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);

    return sent == static_cast<ssize_t> (message.size());
}

PacketChannel::Received PacketChannel::receive (std::string& message) const
{
    if (descriptor < 0)
        return Received::ended;

    // One byte more than the largest message tells a longer one apart, which the system cuts to the buffer.
    char buffer[maxMessageBytes + 1];

    for (;;)
    {
        const auto got = ::recv (descriptor, buffer, sizeof (buffer), MSG_DONTWAIT | MSG_TRUNC);

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK ? Received::nothingYet : Received::ended;

        if (got == 0)
            return Received::ended;

        if (static_cast<std::size_t> (got) > maxMessageBytes)
            continue;

        message.assign (buffer, static_cast<std::size_t> (got));
        return Received::message;
    }
}
} // namespace tessary::platform
