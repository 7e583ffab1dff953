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
/** Runs the message loop on this thread until `condition` holds, at most `limitMs`; returns its last value. */
template <typename Condition>
bool dispatchUntil (Condition condition, int limitMs = 5000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
    while (! condition() && juce::Time::getMillisecondCounter() < deadline)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (2);
    return condition();
}
} // namespace tessary::test
