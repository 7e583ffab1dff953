#include "platform/loop/DescriptorWatch.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace tessary::platform
{
namespace
{
/** The loop reports a closed descriptor as ready on every turn, and gives its callback no way to tell. */
bool isClosed (int descriptor) noexcept
{
    return ::fcntl (descriptor, F_GETFD) < 0 && errno == EBADF;
}

/** The loop keeps one callback per number and ignores a second, which the first one's removal would then take
    along: the framework's own registrations count too. */
bool isWatchedAlready (int descriptor)
{
    const auto watched = juce::LinuxEventLoopInternal::getRegisteredFds();
    return std::find (watched.begin(), watched.end(), descriptor) != watched.end();
}
} // namespace

struct DescriptorWatch::Watched
{
    const int descriptor;
    const std::function<void()> onReady;
    const bool ownsDescriptor; // a duplicate made for writing, closed with the watch
    bool inLoop = true; // false once it stopped itself: the number may since belong to another watch

    Watched (int descriptorToWatch, std::function<void()> function, bool owned)
        : descriptor (descriptorToWatch), onReady (std::move (function)), ownsDescriptor (owned)
    {
    }

    Watched (const Watched&) = delete;
    Watched& operator= (const Watched&) = delete;

    ~Watched()
    {
        if (ownsDescriptor)
            ::close (descriptor);
    }
};

std::unique_ptr<DescriptorWatch> DescriptorWatch::start (int descriptor, std::function<void()> onReady, For use)
{
    if (descriptor < 0)
        return nullptr;

    // The loop keeps one registration per number: a number of its own leaves the one for reading alone.
    const auto watchedNumber = use == For::writing ? ::fcntl (descriptor, F_DUPFD_CLOEXEC, 0) : descriptor;

    if (watchedNumber < 0)
        return nullptr;

    if (isWatchedAlready (watchedNumber))
    {
        if (use == For::writing)
            ::close (watchedNumber);

        return nullptr;
    }

    auto watched = std::make_shared<Watched> (watchedNumber, std::move (onReady), use == For::writing);

    // The loop may call a callback in the turn in which it was unregistered (it collects the ready ones first):
    // the weak reference drops that call, which would otherwise reach a function whose owner has gone.
    juce::LinuxEventLoop::registerFdCallback (watchedNumber, [weak = std::weak_ptr (watched)] (int)
    {
        // Held for the call: the function may end its own watch.
        const auto current = weak.lock();

        if (current == nullptr)
            return;

        if (isClosed (current->descriptor))
        {
            juce::LinuxEventLoop::unregisterFdCallback (current->descriptor);
            current->inLoop = false;
        }

        current->onReady();
    }, use == For::writing ? POLLOUT : POLLIN);

    return std::unique_ptr<DescriptorWatch> (new DescriptorWatch (std::move (watched)));
}

DescriptorWatch::DescriptorWatch (std::shared_ptr<Watched> watchedDescriptor) noexcept
    : watched (std::move (watchedDescriptor))
{
}

DescriptorWatch::~DescriptorWatch()
{
    if (watched->inLoop)
        juce::LinuxEventLoop::unregisterFdCallback (watched->descriptor);
}
} // namespace tessary::platform
