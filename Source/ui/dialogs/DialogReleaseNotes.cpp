/*
 * Lays the dialog out from both ends: the button row is cut from the bottom, the title and
 * sub-title from the top, and the notes get the height that remains.
 */
#include "ui/dialogs/DialogReleaseNotes.h"

namespace tessary
{
DialogReleaseNotes::DialogReleaseNotes() : DialogComponent ({})
{
}

void DialogReleaseNotes::paint (juce::Graphics& g)
{
    const auto r = paintBaseFill (g);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (r, 10.0f, 1.0f);
}

void DialogReleaseNotes::resized()
{
    auto area = getLocalBounds();
    area.removeFromBottom (marginBottom);
    area.removeFromTop (marginTop);
    area.removeFromLeft (marginLeft);
    area.removeFromRight (marginRight);

    juce::FlexBox buttonRow;
    buttonRow.flexDirection = juce::FlexBox::Direction::row;
    buttonRow.items.add (juce::FlexItem (secondaryButton)
                             .withWidth ((float) secondaryButtonWidth)
                             .withHeight (buttonRowHeight)
                             .withMargin ({ 0.0f, buttonGap, 0.0f, 0.0f }));
    buttonRow.items.add (juce::FlexItem (primaryButton).withWidth ((float) primaryButtonWidth).withHeight (primaryButtonHeight));

    area.removeFromBottom (5);
    // The gap counts twice because one follows each button: with the default sizes the total is 30
    // + 30 + 20 = 80.
    const auto total = (int) ((float) primaryButtonWidth + (float) secondaryButtonWidth + 2.0f * buttonGap);
    buttonRow.performLayout (area.removeFromBottom ((int) buttonRowHeight).withLeft (area.getWidth() - total));

    area.removeFromBottom (buttonRowGap);
    area.removeFromTop (5);

    auto titleRow = area.removeFromTop (titleHeight);
    titleRow.removeFromRight (10);
    place (closeButton, titleRow.removeFromRight (10));

    // Centred on the full width, the title's box also covers the close button: in a dialog 300
    // wide with margins of 1, the title spans 11 to 289 and the button 279 to 289. The button
    // still gets its clicks because the editors let the mouse through.
    const auto title = titleRow.withX (area.getCentreX() - titleRow.getWidth() / 2);
    place (titleTextEditor, title);

    area.removeFromTop (titleGap);
    place (subTitleTextEditor, area.removeFromTop (subTitleHeight).withX (title.getX()));

    area.removeFromTop (subTitleGap);
    place (messageTextEditor, { title.getX(), area.getY(), area.getWidth() - title.getX(), area.getHeight() });
}
} // namespace tessary
