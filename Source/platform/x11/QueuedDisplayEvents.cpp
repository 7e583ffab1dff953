// The framework's window system, with the X11 types its declaration needs.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "platform/x11/QueuedDisplayEvents.h"

#include "platform/x11/DisplayQueueSignal.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace tessary::platform
{
namespace
{
::Display* getFrameworkDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}
} // namespace

void handleQueuedDisplayEvents()
{
    if (auto* display = getFrameworkDisplay())
    {
        // The framework's handler of its connection flushes it, takes every queued event and returns once none
        // is left.
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (ConnectionNumber (display));
    }
}

/** The signal of the framework's connection, served on the framework's loop. */
class DisplayQueueWatch::Service
{
public:
    explicit Service (::Display* display) : signal (makeSignal (display))
    {
        if (! signal->isValid())
            return;

        juce::LinuxEventLoop::registerFdCallback (signal->getDescriptor(), [this] (int) { serve(); });
        registered = true;
    }

    ~Service()
    {
        if (registered)
            juce::LinuxEventLoop::unregisterFdCallback (signal->getDescriptor());

        const juce::XWindowSystemUtilities::ScopedXLock lock;
        signal = nullptr;
    }

private:
    std::unique_ptr<DisplayQueueSignal> signal;
    bool registered = false;

    static std::unique_ptr<DisplayQueueSignal> makeSignal (::Display* display)
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        return std::make_unique<DisplayQueueSignal> (display);
    }

    void serve()
    {
        // Quiet while the handler runs: what it reads and asks itself is its own to serve, up to its last look
        // at the queue, which also sends every request.
        signal->clear();
        handleQueuedDisplayEvents();
        signal->rearm();
    }
};

DisplayQueueWatch::DisplayQueueWatch()
{
    if (auto* display = getFrameworkDisplay())
        service = std::make_unique<Service> (display);
}

DisplayQueueWatch::~DisplayQueueWatch() = default;
} // namespace tessary::platform
