#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/** The application's one window: fixed at 720 x 512 pixels of content, titled with the application name.
    Closing it quits the application. Message thread only. */
class MainWindow : public juce::DocumentWindow
{
public:
    static constexpr int contentWidth = 720;
    static constexpr int contentHeight = 512;

    MainWindow();

    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
} // namespace tessary
