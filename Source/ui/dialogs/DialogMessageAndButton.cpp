/*
 * Gives the message the upper two thirds and centres the link button below it.
 */
#include "ui/dialogs/DialogMessageAndButton.h"

namespace tessary
{
DialogMessageAndButton::DialogMessageAndButton() : DialogComponent ({})
{
}

void DialogMessageAndButton::resized()
{
    auto area = getLocalBounds();
    cutAllSides (area, 5);
    place (messageTextEditor, area.removeFromTop (area.getHeight() / 3 * 2));

    const auto width = getTextWidth (linkButton);
    // Half the spare width goes first: 190 with a text of 90 leaves 50 on either side.
    area.removeFromRight (juce::jmax (0, (area.getWidth() - width) / 2));
    place (linkButton, area.removeFromRight (width));
}
} // namespace tessary
