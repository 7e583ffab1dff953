/*
 * Paints the rounded box, reading its colours and sizes afresh each time.
 */
#include "ui/dialogs/RoundedLinkDialog.h"

namespace tessary
{
RoundedLinkDialog::RoundedLinkDialog() = default;

void RoundedLinkDialog::paint (juce::Graphics& g)
{
    // The inset leaves room for the outline's outer half, 0.4 at the default thickness.
    const auto r = getLocalBounds().toFloat().reduced (0.9f);
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (r, cornerSize);
    g.setColour (overlayColour);
    g.fillRoundedRectangle (r, cornerSize);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (r, cornerSize, outlineThickness);
}
} // namespace tessary
