#include "platform/loop/DescriptorWatch.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>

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
    bool inLoop = true; // false once it stopped itself: the number may since belong to another watch
};

std::unique_ptr<DescriptorWatch> DescriptorWatch::start (int descriptor, std::function<void()> onReady)
{
    if (descriptor < 0 || isWatchedAlready (descriptor))
        return nullptr;

    auto watched = std::make_shared<Watched> (Watched { descriptor, std::move (onReady) });

    // The loop may call a callback in the turn in which it was unregistered (it collects the ready ones first):
    // the weak reference drops that call, which would otherwise reach a function whose owner has gone.
    juce::LinuxEventLoop::registerFdCallback (descriptor, [weak = std::weak_ptr (watched)] (int)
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
    });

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
