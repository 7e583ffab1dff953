#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/*  Backgrounds of the screens and the headline marker, called from a screen's paint. Each background fills
    everything black first, so a missing picture leaves a black screen. Message thread. */

void paintSettingsBackground (juce::Graphics& g, juce::Rectangle<float> area);

/** The page screen's background, from its picture rendered once at the pixels `area` covers on the display. */
void paintWebViewBackground (juce::Graphics& g, juce::Rectangle<float> area);

/** The success background, and the illustration of the interface language (German, French, Japanese, or
    the default one for every other value) within the illustration's rectangle. */
void paintSuccessBackground (const juce::ValueTree& appState, juce::Graphics& g, juce::Rectangle<float> area);

/** A white bar 23 × 14 at the screen's left edge, its top 2 pixels above the headline's vertical middle. */
void paintHeadlineMarker (juce::Graphics& g, const juce::Component& headline);

/** The rectangle paintHeadlineMarker fills for a headline with these bounds in its parent. */
juce::Rectangle<int> getHeadlineMarkerBounds (juce::Rectangle<int> headlineBounds);
} // namespace tessary
