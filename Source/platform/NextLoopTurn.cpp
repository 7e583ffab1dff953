#include "platform/NextLoopTurn.h"

#include <juce_events/juce_events.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

namespace tessary::platform
{
/** An event counter that reads as ready while a call is due. The loop may still hold the callback, and call
    it, on the turn in which it was unregistered: the callback keeps the descriptor open, so that it never
    reads a number the system has given to something else meanwhile. */
struct NextLoopTurn::Descriptor
{
    const int number = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);

    ~Descriptor()
    {
        if (number >= 0)
            ::close (number);
    }
};

NextLoopTurn::NextLoopTurn (std::function<void()> function)
    : descriptor (std::make_shared<Descriptor>()), call (std::move (function))
{
    if (descriptor->number < 0)
        return;

    juce::LinuxEventLoop::registerFdCallback (descriptor->number,
                                              [this, held = descriptor, token = std::weak_ptr<bool> (alive)] (int)
                                              {
                                                  std::uint64_t due = 0;
                                                  [[maybe_unused]] const auto read = ::read (held->number, &due, sizeof (due));

                                                  if (! token.expired())
                                                      call();
                                              });
}

NextLoopTurn::~NextLoopTurn()
{
    if (descriptor->number >= 0)
        juce::LinuxEventLoop::unregisterFdCallback (descriptor->number);
}

void NextLoopTurn::request() noexcept
{
    const std::uint64_t one = 1;

    if (descriptor->number >= 0)
    {
        [[maybe_unused]] const auto written = ::write (descriptor->number, &one, sizeof (one));
    }
}
} // namespace tessary::platform
