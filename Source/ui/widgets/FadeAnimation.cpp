#include "ui/widgets/FadeAnimation.h"

namespace tessary
{
FadeAnimation::FadeAnimation (const juce::String& componentName) : juce::Component (componentName)
{
    setFadeOut (true);
}

FadeAnimation::~FadeAnimation()
{
    stopTimer();
}

void FadeAnimation::setFillColour (juce::Colour colour)
{
    fillColour = colour;
}

void FadeAnimation::setFadeOut (bool shouldFadeOut)
{
    fadeOut = shouldFadeOut;
}

void FadeAnimation::visibilityChanged()
{
    if (isVisible())
    {
        alpha = 1.0f;
        startTimer (interval);
    }
    else
    {
        stopTimer();
    }
}

void FadeAnimation::timerCallback()
{
    if (fadeOut)
        alpha = alpha >= 0.1f ? alpha * 0.85f : 1.0f;
    else
        alpha = alpha <= 1.0f ? alpha * 1.35f : 0.1f;

    // Shown but on no screen (its screen or the window is hidden): nothing to draw, so the timer rests until
    // the next paint, which comes when it is on the screen again.
    if (! isShowing())
    {
        stopTimer();
        return;
    }

    juce::MessageManager::callAsync ([animation = juce::Component::SafePointer<FadeAnimation> (this)]
    {
        if (animation != nullptr)
            animation->repaint();
    });
}

void FadeAnimation::paint (juce::Graphics& g)
{
    if (isVisible() && ! isTimerRunning())
        startTimer (interval);

    g.setColour (fillColour.withAlpha (juce::jmin (alpha, 1.0f)));
    g.fillEllipse (getLocalBounds().toFloat());
}
} // namespace tessary
