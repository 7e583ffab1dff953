#pragma once

#include "ui/dialogs/DialogTitleMessageAndButton.h"

namespace tessary
{
/** The required software update: a title strip over a light panel with the message, the link button
    (which starts the update) and, while the installer downloads, a progress message, bar and status. */
class DialogForcedUpdate : public DialogTitleMessageAndButton
{
public:
    DialogForcedUpdate();

    juce::Colour panelColour { juce::Colours::white }; // the lower two thirds
    juce::Colour borderColour { 0x00000000 };
    int barHeight = 5;
    int barY = 90;
    int statusWidth = 40; // of the progress-status editor
    int statusY = 82;
    int spacing = 20; // the outer margin is spacing / 6; the button row's height

    void paint (juce::Graphics& g) override;
    void resized() override;
};
} // namespace tessary
