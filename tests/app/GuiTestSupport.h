#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace juce
{
// The framework's own step of its message loop (its timed loop is switched off in this build along with the
// other modal loops): dispatches one pending message, or returns false at once when there is none.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace tessary::test
{
/** The framework's GUI side for one test, on this thread as the message thread. Skips without a display. */
class GuiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "needs a display (scripts/test starts Xvfb)";
        // Counted as a standalone application, the framework sets up the display as it does in the program:
        // thread support and X error handlers (without them the X error that an icon without a tray host
        // provokes would end the test process).
        juce::JUCEApplicationBase::createInstance = [] { return static_cast<juce::JUCEApplicationBase*> (nullptr); };
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    /** Runs the message loop until `condition` holds, at most `limitMs`; returns its last value. */
    template <typename Condition>
    static bool dispatchUntil (Condition condition, int limitMs = 5000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) limitMs;
        while (! condition() && juce::Time::getMillisecondCounter() < deadline)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (2);
        return condition();
    }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};
} // namespace tessary::test
