#include "ui/dialogs/DialogMessagePrimaryAndSecondaryButton.h"

namespace tessary
{
DialogMessagePrimaryAndSecondaryButton::DialogMessagePrimaryAndSecondaryButton() : DialogComponent ({})
{
}

void DialogMessagePrimaryAndSecondaryButton::paint (juce::Graphics& g)
{
    const auto r = paintBaseFill (g);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (r, 10.0f, 1.0f);
}

void DialogMessagePrimaryAndSecondaryButton::resized()
{
    auto area = getLocalBounds();
    cutAllSides (area, 5);

    // A message longer than its row makes the dialog taller, downwards, so that every line shows.
    messageTextEditor.setSize (area.getWidth(), messageHeight);
    const auto textHeight = messageTextEditor.getTextHeight() + messageTextEditor.getBorder().getTopAndBottom();
    const auto rowHeight = juce::jmax (messageHeight, textHeight);
    if (rowHeight > messageHeight && area.getHeight() < rowHeight + gap + buttonHeight)
    {
        setSize (getWidth(), getHeight() + rowHeight + gap + buttonHeight - area.getHeight());
        return;
    }

    place (messageTextEditor, area.removeFromTop (juce::jmax (rowHeight, area.getHeight() - gap - buttonHeight)));
    area.removeFromTop (gap);

    const auto primaryWidth = juce::jmax (80, getTextWidth (primaryButton) * buttonWidthFactor);
    const auto secondaryWidth = juce::jmax (80, getTextWidth (secondaryButton) * buttonWidthFactor);
    const auto centre = (area.getX() + area.getWidth()) / 2;

    // The pair keeps a 10-pixel gap around the centre and shifts by the difference of the two widths.
    area.setRight (centre + secondaryWidth + 5);
    place (primaryButton, area.removeFromRight (primaryWidth).withHeight (buttonHeight));

    area.setLeft (centre - primaryWidth - 5);
    place (secondaryButton, area.removeFromLeft (secondaryWidth).withHeight (buttonHeight));
}
} // namespace tessary
