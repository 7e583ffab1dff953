/*
 * Binds a socket where X clients look for a display, lets them connect and sends them nothing. The
 * constructor tries display numbers from 1100 up until a listen function returns a descriptor.
 * countConnections accepts what has queued since the last call and keeps the descriptors open
 * until the destructor closes them.
 */
#include "SilentDisplay.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace tessary::test
{
namespace
{
constexpr const char* socketFolder = "/tmp/.X11-unix";

/** A listener on the Unix socket of display `number`; -1 when that display is taken. */
int listenOnUnixSocket (int number, std::string& socketFile)
{
    std::error_code ignored;
    std::filesystem::create_directories (socketFolder, ignored);
    const auto path = std::string (socketFolder) + "/X" + std::to_string (number);

    // symlink_status does not follow links, so a dangling link counts as taken too, as does a
    // socket file whose server is gone.
    if (std::filesystem::exists (std::filesystem::symlink_status (path)))
        return -1;

    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy (address.sun_path, path.c_str(), sizeof (address.sun_path) - 1);

    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // The kernel completes a connection as soon as it is in the backlog, so clients get through
    // before countConnections accepts them.
    if (fd >= 0 && ::bind (fd, (const sockaddr*) &address, sizeof (address)) == 0 && ::listen (fd, 64) == 0)
    {
        // Set only once the socket listens, so the destructor unlinks no file but its own.
        socketFile = path;
        return fd;
    }

    if (fd >= 0)
        ::close (fd);
    return -1;
}

/** A listener on the TCP port of display `number` at 127.0.0.1; -1 when that port is taken. */
int listenOnTcp (int number)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    // Display 1100 is port 7100.
    address.sin_port = htons ((std::uint16_t) (6000 + number));
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);

    const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0 && ::bind (fd, (const sockaddr*) &address, sizeof (address)) == 0 && ::listen (fd, 64) == 0)
        return fd;

    if (fd >= 0)
        ::close (fd);
    return -1;
}
} // namespace

SilentDisplay::SilentDisplay (Transport transport)
{
    for (int number = 1100; number < 1400 && listener < 0; ++number)
    {
        listener = transport == Transport::unixSocket ? listenOnUnixSocket (number, socketFile) : listenOnTcp (number);

        if (listener >= 0)
            name = (transport == Transport::tcp ? "127.0.0.1:" : ":") + std::to_string (number);
    }

    if (listener < 0)
        throw std::runtime_error ("no display number is free for a silent display");
}

std::size_t SilentDisplay::countConnections()
{
    // The listener does not block: accept4 returns -1 once the queue is empty, which ends the
    // loop.
    for (int connection; (connection = ::accept4 (listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;)
        connections.push_back (connection);

    return connections.size();
}

SilentDisplay::~SilentDisplay()
{
    for (const int connection : connections)
        ::close (connection);

    ::close (listener);

    if (! socketFile.empty())
        ::unlink (socketFile.c_str());
}
} // namespace tessary::test
