#pragma once

#include "ui/dialogs/DialogMessageAndButton.h"

namespace tessary
{
/** A message-and-link dialog in a rounded box filled twice (background, then `overlayColour`) and outlined:
    what the vertical and horizontal link dialogs share. They place the message and the link themselves. */
class RoundedLinkDialog : public DialogMessageAndButton
{
public:
    juce::Colour outlineColour { 0xffffffff };
    juce::Colour overlayColour { 0x7fffffff };
    float cornerSize = 10.0f;
    float outlineThickness = 0.8f;

    void paint (juce::Graphics& g) override;

protected:
    RoundedLinkDialog();
};
} // namespace tessary
