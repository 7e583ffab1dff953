/*
 * Sleeps in poll on the caller's descriptor and an eventfd together, so that stop(), by making the
 * eventfd readable, ends a wait that has no timeout.
 */
#include "platform/StoppableWait.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace tessary::platform
{
StoppableWait::StoppableWait()
    : stopDescriptor (::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

StoppableWait::~StoppableWait()
{
    if (stopDescriptor >= 0)
        ::close (stopDescriptor);
}

bool StoppableWait::waitUntilReadable (int descriptor) const
{
    // poll ignores negative descriptors, so without this check the wait could not be stopped.
    if (stopDescriptor < 0)
        return false;

    pollfd watched[] = { { stopDescriptor, POLLIN, 0 }, { descriptor, POLLIN, 0 } };

    for (;;)
    {
        // The stop is never read away, so once stopped every wait ends at once.
        if (::poll (watched, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;

            return false;
        }

        // Looked at first, so a stop wins when both descriptors are ready.
        if (watched[0].revents != 0)
            return false;

        if (watched[1].revents != 0)
            return true;
    }
}

void StoppableWait::stop() noexcept
{
    if (stopDescriptor < 0)
        return;

    // An eventfd takes its increment as an eight-byte integer.
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write (stopDescriptor, &one, sizeof (one));
}
} // namespace tessary::platform
