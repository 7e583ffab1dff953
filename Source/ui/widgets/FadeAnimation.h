#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/** A busy indicator: a circle filling the component whose opacity changes every 150 ms while the component
    is visible. Fade-out mode multiplies the opacity by 0.85 per tick and starts again at 1 once it has
    fallen below 0.1 (a cycle of 16 ticks); fade-in mode multiplies by 1.35 and starts again at 0.1 once it
    has passed 1. Showing it starts from full opacity; hiding it stops the timer. While it is shown but not on
    the screen (its screen or the window hidden) the timer rests after one tick and starts again when the
    animation is next painted. Owners only place, show and hide it. Message thread. */
class FadeAnimation : public juce::Component, public juce::Timer
{
public:
    explicit FadeAnimation (const juce::String& componentName);
    ~FadeAnimation() override;

    void setFillColour (juce::Colour colour);
    void setFadeOut (bool fadeOut);

    juce::Colour getFillColour() const noexcept { return fillColour; }
    float getAlpha() const noexcept { return alpha; }
    int getInterval() const noexcept { return interval; }

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

private:
    juce::Colour fillColour { juce::Colours::white };
    float alpha = 1.0f;
    int interval = 150; // milliseconds
    bool fadeOut = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FadeAnimation)
};
} // namespace tessary
