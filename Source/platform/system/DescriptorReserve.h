#pragma once

#include <string_view>

namespace tessary::platform
{
/** One descriptor kept in hand, so that a listening socket can still answer a connection when the process has
    no other descriptor left for it.

    At the process's descriptor limit, taking a connection fails and leaves it queued, where it keeps the
    listening socket readable: a server that watches the socket would wake for it again and again, and the
    client would wait for nothing. Giving up the reserve makes room to take the connection, tell it why it
    cannot be served and close it; then the reserve is taken again.

    @code
    std::unique_ptr<juce::StreamingSocket> client { listener.waitForNextConnection() };
    if (client == nullptr && DescriptorReserve::lastCallRanOut())
        reserve.answerWaitingConnection (listener.getRawSocketHandle(), "busy\n");
    @endcode

    One thread at a time. */
class DescriptorReserve
{
public:
    /** Takes the reserve; where no descriptor is left even for it, hold() and answerWaitingConnection() try
        again. */
    DescriptorReserve();
    ~DescriptorReserve();

    DescriptorReserve (const DescriptorReserve&) = delete;
    DescriptorReserve& operator= (const DescriptorReserve&) = delete;

    /** Whether the system call that has just failed on this thread failed for want of descriptors, of the
        process or of the whole system. Call it before anything else that may fail. */
    static bool lastCallRanOut() noexcept;

    /** Takes the reserve again where it was given up and could not be had back; true when it is held now. */
    bool hold() noexcept;

    /** Takes a connection that waits on `listeningSocket` in place of the reserve, writes `answer` to it and
        closes it, then takes the reserve again; true when a connection was answered. Never waits: false when
        none waits, or when the reserve is not held and cannot be had either. */
    bool answerWaitingConnection (int listeningSocket, std::string_view answer);

private:
    int descriptor = -1;
};
} // namespace tessary::platform
