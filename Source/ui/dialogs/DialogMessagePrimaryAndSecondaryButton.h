#pragma once

#include "ui/dialogs/DialogComponent.h"

namespace tessary
{
/** A question with two buttons centred under it, the primary one on the right: the QR exit warning and the
    profile-removal confirmation. Each button is as wide as its text × `buttonWidthFactor`, at least 80. */
class DialogMessagePrimaryAndSecondaryButton : public DialogComponent
{
public:
    DialogMessagePrimaryAndSecondaryButton();

    int messageHeight = 20;
    int buttonHeight = 20;
    int gap = 10; // between message and buttons
    int buttonWidthFactor = 3;
    juce::Colour outlineColour { 0x00000000 };

    void paint (juce::Graphics& g) override;
    void resized() override;
};
} // namespace tessary
