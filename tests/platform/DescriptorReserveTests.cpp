// The reserve answers a connection that waits on a listening socket of the test's own, as a client sees it.
#include "platform/system/DescriptorReserve.h"

#include <gtest/gtest.h>

#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using tessary::platform::DescriptorReserve;

namespace
{
/** A descriptor closed with the object. */
class Descriptor
{
public:
    explicit Descriptor (int opened) : number (opened) {}
    ~Descriptor() { ::close (number); }

    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    int get() const { return number; }

private:
    const int number;
};

sockaddr_in loopback (std::uint16_t port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons (port);
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    return address;
}

/** Everything `socket` receives up to its end, or up to a pause of ten seconds. */
std::string receiveAll (int socket)
{
    std::string received;
    char byte = 0;
    pollfd watched { socket, POLLIN, 0 };
    while (::poll (&watched, 1, 10000) == 1 && ::recv (socket, &byte, 1, 0) == 1)
        received += byte;
    return received;
}
} // namespace

TEST (DescriptorReserve, AnswersAWaitingConnectionAndNeverWaitsForOne)
{
    const Descriptor listener (::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    auto address = loopback (0);
    socklen_t length = sizeof (address);
    ASSERT_EQ (::bind (listener.get(), reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);
    ASSERT_EQ (::listen (listener.get(), 8), 0);
    ASSERT_EQ (::getsockname (listener.get(), reinterpret_cast<sockaddr*> (&address), &length), 0);

    DescriptorReserve reserve;
    EXPECT_FALSE (reserve.answerWaitingConnection (listener.get(), "busy\n")) << "no connection waits";

    // Twice: the reserve is taken again after each answer.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        const Descriptor client (::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        ASSERT_EQ (::connect (client.get(), reinterpret_cast<const sockaddr*> (&address), sizeof (address)), 0);
        const std::string request = "a request it does not read\n";
        ASSERT_EQ (::send (client.get(), request.data(), request.size(), MSG_NOSIGNAL), (ssize_t) request.size());

        ASSERT_TRUE (reserve.answerWaitingConnection (listener.get(), "busy\n"));
        EXPECT_EQ (receiveAll (client.get()), "busy\n") << "answered, then closed";
        EXPECT_TRUE (reserve.hold());
    }

    EXPECT_FALSE (reserve.answerWaitingConnection (listener.get(), "busy\n")) << "no connection is left waiting";
}
