#pragma once

#include "ui/dialogs/DialogMessageAndButton.h"

namespace tessary
{
/** A message above a small link button at its bottom left, in a rounded box filled twice (background, then
    `overlayColour`) and outlined: the warning and error boxes with a link. */
class DialogVertical : public DialogMessageAndButton
{
public:
    DialogVertical();

    juce::Colour outlineColour { 0xffffffff };
    juce::Colour overlayColour { 0x7fffffff };
    float cornerSize = 10.0f;
    float outlineThickness = 0.8f;

    void paint (juce::Graphics& g) override;
    void resized() override;
};

/** The painting the two rounded link dialogs share. */
template <typename RoundedDialog>
void paintRoundedLinkDialog (juce::Graphics& g, const RoundedDialog& dialog)
{
    const auto r = dialog.getLocalBounds().toFloat().reduced (0.9f);
    g.setColour (dialog.backgroundColour);
    g.fillRoundedRectangle (r, dialog.cornerSize);
    g.setColour (dialog.overlayColour);
    g.fillRoundedRectangle (r, dialog.cornerSize);
    g.setColour (dialog.outlineColour);
    g.drawRoundedRectangle (r, dialog.cornerSize, dialog.outlineThickness);
}
} // namespace tessary
