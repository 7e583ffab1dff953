/*
 * Outlines the base fill and gives the message the whole area inside a margin of 5, placing no
 * other child.
 */
#include "ui/dialogs/DialogMessageOnly.h"

namespace tessary
{
DialogMessageOnly::DialogMessageOnly() : DialogComponent ({})
{
}

void DialogMessageOnly::paint (juce::Graphics& g)
{
    const auto r = paintBaseFill (g);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
}

void DialogMessageOnly::resized()
{
    auto area = getLocalBounds();
    cutAllSides (area, 5);
    place (messageTextEditor, area);
}
} // namespace tessary
