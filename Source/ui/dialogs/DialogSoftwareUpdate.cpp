/*
 * Lays out the banner and computes the width it needs. getContentWidth() and resized() measure the
 * buttons and the version label with the same fitting functions, so a change to one row's margins
 * or gaps has to be made in both. The progress row shares the area of the title and version rows,
 * and its children stay hidden until an owner shows them.
 */
#include "ui/dialogs/DialogSoftwareUpdate.h"

#include "ui/layout/TextFit.h"

namespace tessary
{
DialogSoftwareUpdate::DialogSoftwareUpdate (const juce::String& componentName) : DialogComponent (componentName)
{
    addAndMakeVisible (releaseNotesButton);
    addAndMakeVisible (versionLabel);
    // Presses on the version text reach the dialog behind it, which forwards them for dragging the
    // window.
    versionLabel.setInterceptsMouseClicks (false, true);
}

void DialogSoftwareUpdate::paint (juce::Graphics& g)
{
    const auto r = paintBaseFill (g);
    g.setColour (outlineColour);
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
}

namespace
{
constexpr int inset = 5;
constexpr int sideMargin = 8;
constexpr int linkHeight = 20;
constexpr int versionToNotesGap = 10;
// The banner is 60 wider than its content width; the title row and the version row both lose the insets and
// side margins of both ends.
constexpr int bannerExtraWidth = 60;
constexpr int rowLoss = 2 * (inset + sideMargin);
} // namespace

int DialogSoftwareUpdate::getVersionTextWidth()
{
    return versionLabel.getLookAndFeel().getLabelFont (versionLabel).getStringWidth (versionLabel.getText());
}

int DialogSoftwareUpdate::getLinkButtonWidth()
{
    // A text 100 wide asks for 130 - 8 = 122.
    return getFittedButtonWidth (linkButton, linkHeight, (int) (getTextWidth (linkButton) * 1.3) - sideMargin);
}

int DialogSoftwareUpdate::getContentWidth()
{
    const auto ruleWidth = getTextWidth (titleTextEditor) + getTextWidth (linkButton);
    const auto buttonRowWidth = getTextWidth (titleTextEditor) + getLinkButtonWidth() + sideMargin;
    // This is the row's full need less the 60 the banner adds: a version of 90 and a button of 110
    // give 90 + 10 + 110 + 26 - 60 = 176, and a banner of 236 less 26 holds exactly those 210.
    const auto versionRowWidth = getFittedLabelWidth (versionLabel) + versionToNotesGap
                                 + getFittedButtonWidth (releaseNotesButton, linkHeight) + rowLoss - bannerExtraWidth;
    return juce::jmax (ruleWidth, buttonRowWidth, versionRowWidth);
}

void DialogSoftwareUpdate::resized()
{
    auto area = getLocalBounds();
    cutAllSides (area, inset);

    const auto buttonWidth = getLinkButtonWidth();
    auto column = area.removeFromRight (buttonWidth + sideMargin);
    column.removeFromTop (3);
    column.removeFromRight (sideMargin);
    place (linkButton, column.removeFromRight (buttonWidth).withHeight (linkHeight));

    area.removeFromTop (3);
    area.removeFromLeft (sideMargin);
    place (titleTextEditor, area.removeFromTop (16).withHeight (linkHeight));

    const auto versionWidth = getFittedLabelWidth (versionLabel);
    place (versionLabel, { titleTextEditor.getX(), 32, versionWidth, linkHeight });

    const auto roomForNotes = linkButton.getRight() - versionLabel.getRight() - versionToNotesGap;
    // The button gets its fitted width unless that exceeds both limits: with a version of 90, a
    // fitted width of 130 and room for 100, it gets 194 - 90 = 104. A version text that leaves no
    // room makes both limits negative, hence the outer 0.
    const auto notesWidth = juce::jmax (0, juce::jmin (getFittedButtonWidth (releaseNotesButton, linkHeight),
                                                       juce::jmax (versionAndNotesWidth - versionWidth, roomForNotes)));
    place (releaseNotesButton, { linkButton.getRight() - notesWidth, 32, notesWidth, linkHeight });

    place (progressMessageEditor, { 5, 17, getTextWidth (progressMessageEditor) + 10, 40 });
    place (progressStatusEditor, { linkButton.getRight() - 25, 17, 40, 40 });
    place (progressBar, { progressMessageEditor.getRight() + 2, 25,
                          progressStatusEditor.getX() - progressMessageEditor.getRight() - 5, 5 });
}
} // namespace tessary
