#pragma once

#include "ui/dialogs/DialogComponent.h"

namespace tessary
{
/** The release notes: a title row with the close button, a sub-title, the notes, and a row of two buttons
    at the bottom right (secondary, then primary). Owners set the sizes below before laying it out. */
class DialogReleaseNotes : public DialogComponent
{
public:
    DialogReleaseNotes();

    int titleHeight = 20;
    int subTitleHeight = 20;
    int primaryButtonWidth = 30;
    int secondaryButtonWidth = 30;
    float buttonRowHeight = 10.0f; // also the secondary button's height
    float primaryButtonHeight = 10.0f;
    int marginTop = 1, marginBottom = 1, marginLeft = 1, marginRight = 1;
    int titleGap = 3; // between the title row and the sub-title
    int subTitleGap = 3; // between the sub-title and the notes
    int buttonRowGap = 5; // between the notes and the button row
    float buttonGap = 10.0f; // right of the secondary button, and right of the primary one
    juce::Colour outlineColour { 0x00000000 };

    void paint (juce::Graphics& g) override;
    void resized() override;
};
} // namespace tessary
