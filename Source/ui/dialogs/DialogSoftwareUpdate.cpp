#include "ui/dialogs/DialogSoftwareUpdate.h"

namespace tessary
{
DialogSoftwareUpdate::DialogSoftwareUpdate (const juce::String& componentName) : DialogComponent (componentName)
{
    addAndMakeVisible (releaseNotesButton);
    addAndMakeVisible (versionLabel);
    versionLabel.setInterceptsMouseClicks (false, true);
}

void DialogSoftwareUpdate::paint (juce::Graphics& g)
{
    const auto r = paintBaseFill (g);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
}

int DialogSoftwareUpdate::getVersionTextWidth()
{
    return versionLabel.getLookAndFeel().getLabelFont (versionLabel).getStringWidth (versionLabel.getText());
}

void DialogSoftwareUpdate::resized()
{
    auto area = getLocalBounds();
    cutAllSides (area, 5);

    const auto buttonWidth = (int) (getTextWidth (linkButton) * 1.3);
    auto column = area.removeFromRight (buttonWidth);
    column.removeFromTop (3);
    column.removeFromRight (8);
    place (linkButton, column.removeFromRight (buttonWidth).withHeight (20));

    area.removeFromTop (3);
    area.removeFromLeft (8);
    place (titleTextEditor, area.removeFromTop (16).withHeight (20));

    const auto versionWidth = getVersionTextWidth();
    place (versionLabel, { titleTextEditor.getX(), 32, versionWidth, 20 });

    const auto notesWidth = juce::jmax (0, juce::jmin (getTextWidth (releaseNotesButton), versionAndNotesWidth - versionWidth));
    place (releaseNotesButton, { linkButton.getRight() - notesWidth, 32, notesWidth, 20 });

    place (progressMessageEditor, { 5, 17, getTextWidth (progressMessageEditor) + 10, 40 });
    place (progressStatusEditor, { linkButton.getRight() - 25, 17, 40, 40 });
    place (progressBar, { progressMessageEditor.getRight() + 2, 25,
                          progressStatusEditor.getX() - progressMessageEditor.getRight() - 5, 5 });
}
} // namespace tessary
