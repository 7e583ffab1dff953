#include "platform/system/DescriptorReserve.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tessary::platform
{
namespace
{
/** Of a connection that is closed at once, this much of what it sent is read first: a socket closed with unread
    bytes is reset, and a reset may reach the client before the answer that was written to it. */
constexpr int largestRequestRead = 4096;

int openReserve() noexcept
{
    return ::open ("/dev/null", O_RDONLY | O_CLOEXEC);
}

bool aConnectionWaitsOn (int listeningSocket) noexcept
{
    pollfd watched { listeningSocket, POLLIN, 0 };
    return ::poll (&watched, 1, 0) == 1 && (watched.revents & POLLIN) != 0;
}

void answerAndClose (int connection, std::string_view answer) noexcept
{
    char unread[largestRequestRead];
    [[maybe_unused]] const auto read = ::recv (connection, unread, sizeof (unread), MSG_DONTWAIT);
    [[maybe_unused]] const auto sent = ::send (connection, answer.data(), answer.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    ::close (connection);
}
} // namespace

DescriptorReserve::DescriptorReserve() : descriptor (openReserve())
{
}

DescriptorReserve::~DescriptorReserve()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

bool DescriptorReserve::lastCallRanOut() noexcept
{
    return errno == EMFILE || errno == ENFILE;
}

bool DescriptorReserve::hold() noexcept
{
    if (descriptor < 0)
        descriptor = openReserve();

    return descriptor >= 0;
}

bool DescriptorReserve::answerWaitingConnection (int listeningSocket, std::string_view answer)
{
    // The listening socket blocks: it is taken from only while a connection waits on it.
    if (! hold() || ! aConnectionWaitsOn (listeningSocket))
        return false;

    ::close (descriptor);
    const int connection = ::accept4 (listeningSocket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);

    if (connection >= 0)
        answerAndClose (connection, answer);

    descriptor = openReserve();
    return connection >= 0;
}
} // namespace tessary::platform
