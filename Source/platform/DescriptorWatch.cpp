#include "platform/DescriptorWatch.h"

#include <juce_events/juce_events.h>

namespace tessary::platform
{
DescriptorWatch::DescriptorWatch (int descriptorToWatch, std::function<void()> function)
    : descriptor (descriptorToWatch), onReady (std::make_shared<std::function<void()>> (std::move (function)))
{
    // The loop may call a callback in the turn in which it was unregistered (it collects the ready ones first):
    // the weak reference drops that call, which would otherwise reach a function whose owner has gone.
    juce::LinuxEventLoop::registerFdCallback (descriptor, [weak = std::weak_ptr (onReady)] (int)
    {
        if (const auto function = weak.lock())
            (*function)();
    });
}

DescriptorWatch::~DescriptorWatch()
{
    juce::LinuxEventLoop::unregisterFdCallback (descriptor);
}
} // namespace tessary::platform
