#include "ui/widgets/ThrottledTextButton.h"

namespace tessary
{
ThrottledTextButton::ThrottledTextButton (const juce::String& componentName) : juce::TextButton (componentName)
{
    // A press that takes the keyboard focus makes a button re-read the mouse and arm itself, which would let
    // an ignored press click on release.
    setMouseClickGrabsKeyboardFocus (false);
}

ThrottledTextButton::~ThrottledTextButton()
{
    stopTimer();
}

void ThrottledTextButton::mouseDown (const juce::MouseEvent& event)
{
    if (isTimerRunning() || ! event.mods.isLeftButtonDown())
        return;

    juce::TextButton::mouseDown (event);
    startTimer (tickIntervalMs);
}

void ThrottledTextButton::timerCallback()
{
    if (throttleTicks < 3)
    {
        setEnabled (false);
        ++throttleTicks;
        return;
    }

    throttleTicks = 0;
    setEnabled (true);
    stopTimer();
}
} // namespace tessary
