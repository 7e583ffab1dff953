#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary::comboBoxDrawing
{
/** What the edition's combo-box styles share. Message thread. */

/** The box's outline and fill: `bounds` is the box shrunk by 1, filled with corner 1, outlined in white. */
void drawBoxPlate (juce::Graphics& g, int width, int height, juce::Colour fill);

/** What positionText leaves beside the label in a box `boxHeight` high, left and right together. */
int getTextIndents (int boxHeight);

/** Places the box's text label: indented by a quarter of the box height + 1, clear of the arrow, in the
    font the style gives the box (asked virtually, so subclasses choose it). */
void positionText (juce::LookAndFeel& style, juce::ComboBox& box, juce::Label& label);

/** The framework's label drawing, with the label's text shown as the styles' display text. */
void drawLabel (juce::LookAndFeel& style, juce::Graphics& g, juce::Label& label);

/** A one-pixel line across the middle of `area`, 5 pixels in from either end. */
void drawSeparator (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour);
} // namespace tessary::comboBoxDrawing
