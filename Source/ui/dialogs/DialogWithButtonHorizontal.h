#pragma once

#include "ui/dialogs/DialogMessageAndButton.h"

namespace tessary
{
/** A one-line message above a centred link button, painted as DialogVertical is. */
class DialogWithButtonHorizontal : public DialogMessageAndButton
{
public:
    DialogWithButtonHorizontal();

    juce::Colour outlineColour { 0xffffffff };
    juce::Colour overlayColour { 0x7fffffff };
    float cornerSize = 10.0f;
    float outlineThickness = 0.8f;

    void paint (juce::Graphics& g) override;
    void resized() override;
};
} // namespace tessary
