#pragma once

#include "ui/dialogs/DialogComponent.h"

namespace tessary
{
/** A title over a message with the link button in a column at the right; the base of DialogForcedUpdate. */
class DialogTitleMessageAndButton : public DialogComponent
{
public:
    DialogTitleMessageAndButton();

    juce::Colour outlineColour { 0x00000000 };
    int horizontalSpacing = 25;
    int verticalSpacing = 25;
    int buttonHeight = 25;

    void paint (juce::Graphics& g) override;
    void resized() override;
};
} // namespace tessary
