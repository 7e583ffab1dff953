#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/*  Widths at which controls draw their whole text on one line, unsquashed and unshortened: the text as the
    font draws it (fractions of a pixel rounded up, since a text even a fraction wider than its room is
    squashed or cut) plus the control's own indents. Layouts take the larger of such a width and the figure
    their rule gives, so a translation longer than the rule expects still fits. Message thread. */

/** The width of `text` drawn in `font`, rounded up to whole pixels. */
int getDrawnTextWidth (const juce::Font& font, const juce::String& text);

/** The width `button`'s look-and-feel needs to draw its whole text at `height`, or `leastWidth` when larger. */
int getFittedButtonWidth (juce::TextButton& button, int height, int leastWidth = 0);

/** The width the label needs for its whole text in its look-and-feel's font, its borders included, or
    `leastWidth` when larger. */
int getFittedLabelWidth (juce::Label& label, int leastWidth = 0);
/** The width the combo box needs at `height` to show each of its items whole, when its look-and-feel is one
    of the edition's selector styles, or `leastWidth` when larger. */
int getFittedComboBoxWidth (juce::ComboBox& box, int height, int leastWidth);

/** `bounds` widened to `width` when that is more, keeping the right edge: for the header's controls, which
    line up on the right. */
juce::Rectangle<int> widenedToTheLeft (juce::Rectangle<int> bounds, int width);
} // namespace tessary
