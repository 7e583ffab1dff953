#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/** A text button that ignores presses for a while after each accepted one, so that a request cannot be sent
    twice by repeated clicking. A press starts a one-second timer and presses are ignored while it runs. The
    first press after construction blocks only until the first tick; every later one blocks for four
    seconds, the button greyed out from the first tick to the fourth. Right-button presses and double clicks
    are ignored; clicks made in code (triggerClick) are not throttled. Message thread. */
class ThrottledTextButton : public juce::TextButton, public juce::Timer
{
public:
    explicit ThrottledTextButton (const juce::String& componentName);
    ~ThrottledTextButton() override;

    int getThrottleTicks() const noexcept { return throttleTicks; }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void timerCallback() override;

    static constexpr int tickIntervalMs = 1000;

private:
    int throttleTicks = 3; // ticks since the last press; 3 at rest

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThrottledTextButton)
};
} // namespace tessary
