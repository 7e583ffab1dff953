/*
 * Paints a panel over the base fill and stacks title, message and button from the top, while the
 * progress row gets its own coordinates whether or not it is showing.
 */
#include "ui/dialogs/DialogForcedUpdate.h"

namespace tessary
{
DialogForcedUpdate::DialogForcedUpdate() = default;

void DialogForcedUpdate::paint (juce::Graphics& g)
{
    const auto r = paintBaseFill (g);

    auto panel = r;
    panel.removeFromTop (r.getHeight() / 3.0f);
    g.setColour (panelColour);
    g.fillRoundedRectangle (panel.reduced (5.0f), 5.0f);

    g.setColour (borderColour);
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
}

void DialogForcedUpdate::resized()
{
    auto area = getLocalBounds();
    cutAllSides (area, spacing / 6);
    area.removeFromTop (5);

    // Each third is of what is left: at a height of 100 the title gets 89 / 3 = 29 and the message
    // 50 / 3 = 16.
    place (titleTextEditor, area.removeFromTop (area.getHeight() / 3));
    area.removeFromTop (10);
    place (messageTextEditor, area.removeFromTop (area.getHeight() / 3));
    area.removeFromTop (5);

    const auto width = juce::jmax (50, getTextWidth (linkButton) + 20);
    const auto x = area.getWidth() / 2 - width / 2;
    place (linkButton, area.removeFromTop (spacing).withX (x).withWidth (width));

    place (progressMessageEditor, { 49, 82, getTextWidth (progressMessageEditor) + 10, 40 });
    place (progressStatusEditor, { area.getRight() - 75, statusY, statusWidth, 40 });

    const auto barLeft = progressMessageEditor.getRight() + 2;
    // The bar starts 2 after the message and ends 3 before the status; when they leave no room,
    // place() makes its width 0.
    place (progressBar, { barLeft, barY, progressStatusEditor.getX() - progressMessageEditor.getRight() - 5, barHeight });
}
} // namespace tessary
