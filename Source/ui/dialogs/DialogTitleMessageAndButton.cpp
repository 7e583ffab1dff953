/*
 * Reserves the right-hand column for the link button first, then gives the rest to the texts, in
 * one of two arrangements depending on whether a title is set. The title text must therefore be in
 * place before the layout runs.
 */
#include "ui/dialogs/DialogTitleMessageAndButton.h"

namespace tessary
{
DialogTitleMessageAndButton::DialogTitleMessageAndButton() : DialogComponent ({})
{
}

void DialogTitleMessageAndButton::paint (juce::Graphics& g)
{
    const auto r = paintBaseFill (g);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
}

void DialogTitleMessageAndButton::resized()
{
    auto area = getLocalBounds();
    area.removeFromBottom (verticalSpacing / 5);
    area.removeFromTop (verticalSpacing / 5);
    area.removeFromLeft (horizontalSpacing / 5);
    area.removeFromRight (horizontalSpacing / 5);
    area.removeFromRight (titleTextEditor.getBorder().getRight() + 5);

    const auto width = juce::jmax (70, getTextWidth (linkButton));
    const auto column = area.removeFromRight (width);
    // With the default spacing and a height of 85, the area is 75 high and the button's top is 37
    // - 12 = 25.
    const auto buttonTop = area.getHeight() / 2 - verticalSpacing / 2;
    place (linkButton, { column.getX(), buttonTop, column.getWidth(), buttonHeight });

    if (titleTextEditor.getHeldText().isNotEmpty())
    {
        area.removeFromRight (5);
        const auto title = area.removeFromTop (area.getHeight() / 3);
        place (titleTextEditor, title);
        area.removeFromTop (5);
        place (messageTextEditor, area.withX (title.getX()));
    }
    else
    {
        area.removeFromLeft (5);
        // Without a title the message starts level with the button's top, so the two read as one
        // row.
        place (messageTextEditor, area.withY (buttonTop));
    }
}
} // namespace tessary
