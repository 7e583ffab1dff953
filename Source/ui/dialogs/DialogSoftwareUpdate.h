#pragma once

#include "ui/dialogs/DialogComponent.h"

namespace tessary
{
/** The optional-update banner: title and version on the left with the release-notes button under the update
    button at the top right; while the installer downloads, a progress message, bar and status across it. */
class DialogSoftwareUpdate : public DialogComponent
{
public:
    explicit DialogSoftwareUpdate (const juce::String& componentName);

    juce::TextButton releaseNotesButton { "releaseNotesButton" };
    juce::Label versionLabel { "versionLabel" };
    juce::Colour outlineColour { 0x00ffffff };

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The width of the version text in the font its look-and-feel gives the label. */
    int getVersionTextWidth();

    /** The release-notes button's width leaves the version text and the button together 194 pixels. */
    static constexpr int versionAndNotesWidth = 194;
};
} // namespace tessary
