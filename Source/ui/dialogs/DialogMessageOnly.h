#pragma once

#include "ui/dialogs/DialogComponent.h"

namespace tessary
{
/** A message in an outlined box: errors, successes, the QR window's message. */
class DialogMessageOnly : public DialogComponent
{
public:
    DialogMessageOnly();

    juce::Colour outlineColour { 0x00000000 };

    void paint (juce::Graphics& g) override;
    void resized() override;
};
} // namespace tessary
