#pragma once

#include "MessageLoop.h"

#include "ui/skin/StyleRegistry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>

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

    // What the test made is gone by now; the styles go before the framework, as in the application.
    ~GuiTest() override { StyleRegistry::shutdown(); }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};
} // namespace tessary::test
