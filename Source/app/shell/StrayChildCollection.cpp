#include "app/shell/StrayChildCollection.h"

#include <juce_events/juce_events.h>

namespace tessary
{
StrayChildCollection::StrayChildCollection()
{
    // Without a descriptor the strays that ended before this are all it collects.
    if (reaper.getDescriptor() >= 0)
        juce::LinuxEventLoop::registerFdCallback (reaper.getDescriptor(), [this] (int) { reaper.collectStrays(); });
}

StrayChildCollection::~StrayChildCollection()
{
    if (reaper.getDescriptor() >= 0)
        juce::LinuxEventLoop::unregisterFdCallback (reaper.getDescriptor());
}
} // namespace tessary
