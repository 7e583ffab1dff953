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

    /** The update button's width: 1.3 × its text's width less 8, or what its whole text needs when more. */
    int getLinkButtonWidth();

    /** The width to hand updateBannerBounds: the title's text width plus the update button's text width,
        or more when the update button or the version and release-notes row need it to show their whole
        texts. */
    int getContentWidth();

    /** The release-notes button's width leaves the version text and the button together at least 194
        pixels; a longer text gets the room the banner has. */
    static constexpr int versionAndNotesWidth = 194;
};
} // namespace tessary
