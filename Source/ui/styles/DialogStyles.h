#pragma once

#include "ui/dialogs/DialogForcedUpdate.h"
#include "ui/dialogs/DialogMessageOnly.h"
#include "ui/dialogs/DialogMessagePrimaryAndSecondaryButton.h"
#include "ui/dialogs/DialogReleaseNotes.h"
#include "ui/dialogs/DialogSoftwareUpdate.h"
#include "ui/dialogs/DialogVertical.h"
#include "ui/dialogs/DialogWithButtonHorizontal.h"
#include "ui/lookandfeel/ZORVAButtonLNFs.h"
#include "ui/lookandfeel/ZORVACloseButtonLNFs.h"
#include "ui/lookandfeel/ZORVALinkButtonLNFs.h"
#include "ui/lookandfeel/ZORVATextEditorLNF.h"
#include "ui/lookandfeel/ZORVATextLNFs.h"
#include "ui/styles/TextEditorStyles.h"

namespace tessary
{
/*  The dialog style routines: each gives a dialog its background, the fonts, colours and justification of
    its texts and the styles of its buttons, then lays it out again and repaints it. The views call them in
    their constructors and again in refreshTexts, so the fonts follow "UILanguage" (1 when the tree lacks
    it). Calling one twice leaves the dialog as one call does. Message thread.

        routine                      background      message font (Japanese)        colour  justification
        styleConfirmDialog           red at 0.8      Bold 11, 0.11                  white   centred
        styleErrorDialog             red at 0.8      Bold 11, 0.11                  white   centred
        styleSuccessDialog           green at 0.8    Bold 11, 0.11                  white   centred
        styleLargeErrorDialog        red at 0.8      Bold 13, 0.1 (Regular 13, 0)   white   vertically centred
        styleSmallErrorDialog        red at 0.8      Bold 10, 0.1 (Regular 10, 0)   white   centred
        styleSmallErrorLinkDialog    red at 0.8      Bold 10, 0.1 (Regular 10, 0)   white   centred
        styleWarningLinkDialog       black           Regular 13, 0.1 (kerning 0)    white   left
        styleErrorLinkDialog         black           Regular 13, 0.1 (kerning 0)    white   left
        styleCompactErrorLinkDialog  black           Bold 12, 0.1 (Regular 12, 0)   white   centred
*/

void styleConfirmDialog (const juce::ValueTree& appState, DialogMessagePrimaryAndSecondaryButton& dialog);
void styleErrorDialog (const juce::ValueTree& appState, DialogMessageOnly& dialog);
void styleSuccessDialog (const juce::ValueTree& appState, DialogMessageOnly& dialog);
void styleLargeErrorDialog (const juce::ValueTree& appState, DialogMessageOnly& dialog);
void styleSmallErrorDialog (const juce::ValueTree& appState, DialogMessageOnly& dialog);

/** Leaves the outline, overlay and thickness as they are. */
void styleSmallErrorLinkDialog (const juce::ValueTree& appState, DialogVertical& dialog);

/** Amber outline 1 thick over amber at 0.3. */
void styleWarningLinkDialog (const juce::ValueTree& appState, DialogVertical& dialog);

/** Red at 0.8 outline 1 thick over red at 0.8. */
void styleErrorLinkDialog (const juce::ValueTree& appState, DialogVertical& dialog);
void styleCompactErrorLinkDialog (const juce::ValueTree& appState, DialogWithButtonHorizontal& dialog);

/** Red strip over the white panel; black texts, yellow progress bar on black without a percentage. */
void styleForcedUpdateDialog (const juce::ValueTree& appState, DialogForcedUpdate& updateDialog);

/** The banner: black at 0.4 with white texts, the amber update button and the grey release-notes link. */
void styleSoftwareUpdateDialog (const juce::ValueTree& appState, DialogSoftwareUpdate& banner);

/** White, black texts, the title-bar close button, two secondary buttons, the release-notes editors. */
void styleReleaseNotesDialog (const juce::ValueTree& appState, DialogReleaseNotes& notes);

/** The update banner, the forced-update dialog, a small message, a message and the confirmation, in that
    order. */
void styleViewBaseDialogs (const juce::ValueTree& appState, DialogSoftwareUpdate& updateBanner,
                           DialogForcedUpdate& forcedUpdate, DialogComponent& smallMessage, DialogComponent& message,
                           DialogComponent& confirm);

/** The QR onboarding window: its buttons, its two texts and its headline. Any window with the members
    `qrImage`, `helpGeneralButton`, `helpSubmitButton`, `nextButton`, `webAppButton`, `closeButton`,
    `infoTextEditor`, `statusEditor` and `headlineLabel` will do. */
template <typename QRWindow>
void styleQRWindow (const juce::ValueTree& appState, QRWindow& window)
{
    window.qrImage.setImagePlacement (juce::RectanglePlacement::yTop);

    window.helpGeneralButton.setLookAndFeel (&ZORVALinkButtonBlueLNF::getInstance (appState));
    window.helpSubmitButton.setLookAndFeel (&ZORVADialogButtonLNF::getInstance (appState));
    window.nextButton.setLookAndFeel (&ZORVADialogButtonLNF::getInstance (appState));
    window.webAppButton.setLookAndFeel (&ZORVASecondaryButtonLNF::getInstance (appState));
    window.closeButton.setLookAndFeel (&ZORVADialogCloseButtonLNF::getInstance());

    window.infoTextEditor.setLookAndFeel (&ZORVATextEditorLNF::getInstance (appState));
    styleQRInfoEditor (window.infoTextEditor, appState);
    window.infoTextEditor.setJustification (juce::Justification::left);

    window.statusEditor.setLookAndFeel (&ZORVATextEditorLNF::getInstance (appState));
    styleQRStatusEditor (window.statusEditor, appState);

    window.headlineLabel.setLookAndFeel (&ZORVATextLNFDialogHeadline::getInstance (appState));
    window.headlineLabel.setJustificationType (juce::Justification::left);

    window.infoTextEditor.repaint();
    window.statusEditor.repaint();
    window.resized();
    window.repaint();
}
} // namespace tessary
