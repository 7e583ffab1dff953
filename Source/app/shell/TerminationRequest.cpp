#include "app/shell/TerminationRequest.h"

#include <juce_events/juce_events.h>

namespace tessary
{
TerminationRequest::TerminationRequest (std::function<void()> handler)
    : onRequest (std::move (handler))
{
    // Without a descriptor SIGTERM ends the process as it would anyway.
    if (signal.getDescriptor() >= 0)
        juce::LinuxEventLoop::registerFdCallback (signal.getDescriptor(), [this] (int)
        {
            if (signal.takeRequests() && onRequest != nullptr)
                onRequest();
        });
}

TerminationRequest::~TerminationRequest()
{
    if (signal.getDescriptor() >= 0)
        juce::LinuxEventLoop::unregisterFdCallback (signal.getDescriptor());
}
} // namespace tessary
