#include "platform/loop/NextLoopTurn.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

namespace tessary::platform
{
NextLoopTurn::NextLoopTurn (std::function<void()> function)
    : descriptor (::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK)), call (std::move (function))
{
    watch = DescriptorWatch::start (descriptor, [this]
    {
        takeRequests();
        call();
    });
}

NextLoopTurn::~NextLoopTurn()
{
    // The watch goes first: from then on nothing reads the counter, whose number the system may give again.
    watch = nullptr;

    if (descriptor >= 0)
        ::close (descriptor);
}

void NextLoopTurn::request() noexcept
{
    const std::uint64_t one = 1;

    if (descriptor >= 0)
    {
        [[maybe_unused]] const auto written = ::write (descriptor, &one, sizeof (one));
    }
}

void NextLoopTurn::takeRequests() noexcept
{
    std::uint64_t due = 0;
    [[maybe_unused]] const auto read = ::read (descriptor, &due, sizeof (due));
}
} // namespace tessary::platform
