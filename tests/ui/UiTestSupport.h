#pragma once

#include "ui/skin/StyleRegistry.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace tessary::test
{
/** The framework's GUI side for one test, without a window. The style registry that the test fills ends
    before the framework, as it does in the application, so each test starts with fresh style objects. */
class UiTest : public ::testing::Test
{
protected:
    ~UiTest() override { StyleRegistry::shutdown(); }

    juce::ScopedJuceInitialiser_GUI framework;
};
} // namespace tessary::test
