#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
// The framework's own step of its message loop (its timed loop is switched off in this build along with the
// other modal loops): dispatches one pending message or watched descriptor, or returns false at once when
// there is none.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace tessary::test
{
/** Runs the message loop on this thread until `condition` holds, at most `limitMs`; returns its last value.
    The condition is not asked again once it held: one that captures what it looked at (a screenshot, say)
    leaves the capture that satisfied it. */
template <typename Condition>
bool dispatchUntil (Condition condition, int limitMs = 5000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
    for (;;)
    {
        if (condition())
            return true;
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;
        // Without the framework's GUI side (a test skipped for want of a display) its step would wait for a
        // loop for ever: there is nothing to dispatch then.
        if (juce::MessageManager::getInstanceWithoutCreating() == nullptr
            || ! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
    }
}
} // namespace tessary::test
