// The framework's window system, with the X11 types its declaration needs.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "platform/QueuedDisplayEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace tessary::platform
{
void handleQueuedDisplayEvents()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return;

    // The framework's handler of its connection takes every queued event, and returns once none is left.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ConnectionNumber (windowSystem->getDisplay()));
}
} // namespace tessary::platform
