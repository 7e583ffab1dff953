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

    juce::MessageManager::callAsync ([animation = juce::Component::SafePointer<FadeAnimation> (this)]
    {
        if (animation != nullptr)
            animation->repaint();
    });
}

void FadeAnimation::paint (juce::Graphics& g)
{
    g.setColour (fillColour.withAlpha (juce::jmin (alpha, 1.0f)));
    g.fillEllipse (getLocalBounds().toFloat());
}
} // namespace tessary
