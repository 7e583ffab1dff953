/*
 * Stretches an embedded SVG over the component's bounds and hands each press, drag and release
 * that lands on it to the top-level component through one shared helper.
 */
#include "ui/widgets/HazeOverlayComponent.h"

#include "ui/widgets/TopLevelMouseForwarding.h"

#include <SkinData.h>

namespace tessary
{
HazeOverlayComponent::HazeOverlayComponent (const juce::String& componentName)
    : juce::Component (componentName),
      haze (juce::Drawable::createFromImageData (SkinData::Haze_svg, (size_t) SkinData::Haze_svgSize))
{
    // The overlay itself takes clicks; the `false` keeps them from any children.
    setInterceptsMouseClicks (true, false);
}

void HazeOverlayComponent::paint (juce::Graphics& g)
{
    // `opacity` is read at each paint, so a change shows only after a repaint.
    if (haze != nullptr)
        haze->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, opacity);
}

void HazeOverlayComponent::mouseDown (const juce::MouseEvent& event)
{
    forwardToTopLevel (*this, &juce::Component::mouseDown, event);
}

void HazeOverlayComponent::mouseDrag (const juce::MouseEvent& event)
{
    forwardToTopLevel (*this, &juce::Component::mouseDrag, event);
}

void HazeOverlayComponent::mouseUp (const juce::MouseEvent& event)
{
    forwardToTopLevel (*this, &juce::Component::mouseUp, event);
}
} // namespace tessary
