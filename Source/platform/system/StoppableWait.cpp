#include "platform/system/StoppableWait.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace tessary::platform
{
namespace
{
/** poll's timeout for `deadline`: -1 for none, else the milliseconds left, rounded up so that a wait never
    ends just before its deadline and comes straight back. */
int millisecondsUntil (StoppableWait::Deadline deadline)
{
    if (! deadline.has_value())
        return -1;

    const auto left = std::chrono::ceil<std::chrono::milliseconds> (*deadline - std::chrono::steady_clock::now());
    return (int) std::clamp<std::chrono::milliseconds::rep> (left.count(), 0, 24 * 60 * 60 * 1000);
}

void countUp (int eventDescriptor) noexcept
{
    if (eventDescriptor < 0)
        return;

    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write (eventDescriptor, &one, sizeof (one));
}

void closeIfOpen (int descriptor) noexcept
{
    if (descriptor >= 0)
        ::close (descriptor);
}
} // namespace

StoppableWait::StoppableWait()
    : stopDescriptor (::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK)),
      wakeDescriptor (::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

StoppableWait::~StoppableWait()
{
    closeIfOpen (stopDescriptor);
    closeIfOpen (wakeDescriptor);
}

bool StoppableWait::waitUntilReadable (const int descriptor) const
{
    const int descriptors[] { descriptor };

    while (const auto readable = waitUntilReadable (descriptors, std::nullopt))
        if (readable->front())
            return true;

    return false;
}

std::optional<std::vector<bool>> StoppableWait::waitUntilReadable (std::span<const int> descriptors,
                                                                   Deadline deadline) const
{
    if (! isValid())
        return std::nullopt;

    std::vector<pollfd> watched { { stopDescriptor, POLLIN, 0 }, { wakeDescriptor, POLLIN, 0 } };
    constexpr auto ownDescriptors = 2;

    for (const int descriptor : descriptors)
        watched.push_back ({ descriptor, POLLIN, 0 });

    for (;;)
    {
        // The stop is never read away, so once stopped every wait ends at once.
        const int ready = ::poll (watched.data(), (nfds_t) watched.size(), millisecondsUntil (deadline));

        if (ready < 0)
        {
            if (errno == EINTR)
                continue;

            return std::nullopt;
        }

        if (watched[0].revents != 0)
            return std::nullopt;

        // Reading the count clears it: the wakes so far end this wait only.
        if (watched[1].revents != 0)
        {
            std::uint64_t wakes = 0;
            [[maybe_unused]] const auto cleared = ::read (wakeDescriptor, &wakes, sizeof (wakes));
        }

        std::vector<bool> readable;

        for (auto it = watched.begin() + ownDescriptors; it != watched.end(); ++it)
            readable.push_back (it->revents != 0);

        // A wake-up with nothing ready before the deadline (a rounding of the clock) waits on.
        if (ready > 0 || millisecondsUntil (deadline) == 0)
            return readable;
    }
}

void StoppableWait::wake() noexcept
{
    countUp (wakeDescriptor);
}

void StoppableWait::stop() noexcept
{
    countUp (stopDescriptor);
}
} // namespace tessary::platform
