/*
 * Gives existing dialogs their fixed looks. Each function for a single dialog sets colours, fonts,
 * justification and look-and-feel objects, then ends with finish(), which lays the dialog out and
 * repaints it. Plain messages go through styleMessage and link dialogs through styleLinkDialog,
 * which builds on it. Fonts are made for the language stored in the state at the time of the call,
 * so a dialog must be styled again after the language changes. The dialogs do not own the
 * look-and-feel objects and must let go of them before those are destroyed.
 */
#include "ui/styles/DialogStyles.h"

#include "ui/lookandfeel/TitlebarButtonLNF.h"
#include "ui/lookandfeel/ZORVAReleaseNotesLNF.h"
#include "ui/skin/SkinColours.h"
#include "ui/skin/SkinFontFactory.h"

namespace tessary
{
namespace
{
// These are 0xAARRGGBB values at full opacity, and withSkinAlpha replaces the alpha byte. Red at
// 0.8 becomes 0xccff003d, because 0.8 × 255.996 = 204.8 is cut to 204, or 0xcc.
const juce::Colour red (0xffff003d);
const juce::Colour green (0xff008000);
const juce::Colour amber (0xffffb800);
const juce::Colour yellow (0xfff5dd5c);
const juce::Colour white (0xffffffff);
const juce::Colour black (0xff000000);

/** The message font of a routine: the same factory call in every language, or, where the routine names
    one, the regular factory without kerning for Japanese (which the factory then makes 2 pixels taller). */
enum class JapaneseFont
{
    // The factory still swaps in its Japanese face and adds the 2 pixels; only the choice of
    // factory and the kerning stay the same.
    sameCall,
    regularWithoutKerning
};

// Picks the font in two steps: the language and the `japanese` option choose the factory, then the
// factory chooses the face. For a bold call with height 13 and kerning 0.1 under
// regularWithoutKerning, Japanese gets the regular factory's M PLUS 1 Medium at 15 pixels without
// kerning, and English gets Lato Bold at 13 with 0.1.
juce::Font messageFont (const juce::ValueTree& appState, SkinFontFactory factory, float height, float kerning,
                        JapaneseFont japanese)
{
    const auto language = getUiLanguage (appState);

    if (language == 2 && japanese == JapaneseFont::regularWithoutKerning)
        return makeSkinRegularFont (height, 0.0f, language);

    return factory (height, kerning, language);
}

// The message text is white whatever the background, so a background passed here has to be dark or
// strong enough to read it on.
void styleMessage (DialogComponent& dialog, juce::Colour background, const juce::Font& font, juce::Justification justification)
{
    dialog.backgroundColour = background;
    dialog.setMessageFont (font, white);
    dialog.messageTextEditor.setJustification (justification);
}

// Must come last. The framework calls resized() by itself only when the size changes, so new fonts
// and heights would not reach the layout of a dialog that keeps its bounds.
void finish (DialogComponent& dialog)
{
    dialog.resized();
    dialog.repaint();
}

// Leaves the outline and overlay alone; callers that want their own follow it with
// setRoundedColours.
void styleLinkDialog (const juce::ValueTree& appState, RoundedLinkDialog& dialog, juce::Colour background,
                     const juce::Font& font, juce::Justification justification)
{
    styleMessage (dialog, background, font, justification);
    dialog.linkButton.setLookAndFeel (&ZORVALinkButtonUnderlineLNF::getInstance (appState));
}

void setRoundedColours (RoundedLinkDialog& dialog, juce::Colour outline, juce::Colour overlay)
{
    dialog.outlineColour = outline;
    dialog.overlayColour = overlay;
    dialog.outlineThickness = 1.0f;
}

// Shared by both update dialogs. The bar draws no percentage text of its own.
void styleProgressBar (juce::ProgressBar& bar)
{
    bar.setColour (juce::ProgressBar::foregroundColourId, yellow);
    bar.setColour (juce::ProgressBar::backgroundColourId, black);
    bar.setPercentageDisplay (false);
}
} // namespace

void styleConfirmDialog (const juce::ValueTree& appState, DialogMessagePrimaryAndSecondaryButton& dialog)
{
    styleMessage (dialog, withSkinAlpha (red, 0.8f),
                  messageFont (appState, makeSkinBoldFont, 11.0f, 0.11f, JapaneseFont::sameCall), juce::Justification::centred);
    // Both buttons share one look-and-feel object, so a change made to it would show on both.
    dialog.primaryButton.setLookAndFeel (&ZORVATertiaryButtonLNF::getInstance (appState));
    dialog.secondaryButton.setLookAndFeel (&ZORVATertiaryButtonLNF::getInstance (appState));
    finish (dialog);
}

void styleErrorDialog (const juce::ValueTree& appState, DialogMessageOnly& dialog)
{
    styleMessage (dialog, withSkinAlpha (red, 0.8f),
                  messageFont (appState, makeSkinBoldFont, 11.0f, 0.11f, JapaneseFont::sameCall), juce::Justification::centred);
    finish (dialog);
}

// Differs from styleErrorDialog only in its background, 0xcc008000 instead of 0xccff003d.
void styleSuccessDialog (const juce::ValueTree& appState, DialogMessageOnly& dialog)
{
    styleMessage (dialog, withSkinAlpha (green, 0.8f),
                  messageFont (appState, makeSkinBoldFont, 11.0f, 0.11f, JapaneseFont::sameCall), juce::Justification::centred);
    finish (dialog);
}

// verticallyCentred sets no horizontal flag, while the centred used by the other message-only
// styles combines both directions. In Japanese the text is 15 pixels high, regular and without
// kerning.
void styleLargeErrorDialog (const juce::ValueTree& appState, DialogMessageOnly& dialog)
{
    styleMessage (dialog, withSkinAlpha (red, 0.8f),
                  messageFont (appState, makeSkinBoldFont, 13.0f, 0.1f, JapaneseFont::regularWithoutKerning),
                  juce::Justification::verticallyCentred);
    finish (dialog);
}

// In Japanese the message becomes regular at 12 pixels without kerning; in other languages it is
// bold at 10 with kerning 0.1.
void styleSmallErrorDialog (const juce::ValueTree& appState, DialogMessageOnly& dialog)
{
    styleMessage (dialog, withSkinAlpha (red, 0.8f),
                  messageFont (appState, makeSkinBoldFont, 10.0f, 0.1f, JapaneseFont::regularWithoutKerning),
                  juce::Justification::centred);
    finish (dialog);
}

// Sets no rounded colours, unlike the other link dialogs, so the outline and overlay keep the
// values the dialog already had.
void styleSmallErrorLinkDialog (const juce::ValueTree& appState, DialogVertical& dialog)
{
    styleLinkDialog (appState, dialog, withSkinAlpha (red, 0.8f),
                     messageFont (appState, makeSkinBoldFont, 10.0f, 0.1f, JapaneseFont::regularWithoutKerning),
                     juce::Justification::centred);
    finish (dialog);
}

// The factory is already the regular one, so the Japanese option only drops the kerning here; the
// height goes from 13 to 15 as in any Japanese call.
void styleWarningLinkDialog (const juce::ValueTree& appState, DialogVertical& dialog)
{
    styleLinkDialog (appState, dialog, black,
                     messageFont (appState, makeSkinRegularFont, 13.0f, 0.1f, JapaneseFont::regularWithoutKerning),
                     juce::Justification::left);
    // The outline is opaque, while the overlay is 0x4cffb800: 0.3 × 255.996 = 76.8 is cut to 76,
    // or 0x4c.
    setRoundedColours (dialog, amber, withSkinAlpha (amber, 0.3f));
    finish (dialog);
}

void styleErrorLinkDialog (const juce::ValueTree& appState, DialogVertical& dialog)
{
    styleLinkDialog (appState, dialog, black,
                     messageFont (appState, makeSkinRegularFont, 13.0f, 0.1f, JapaneseFont::regularWithoutKerning),
                     juce::Justification::left);
    // Outline and overlay are the same translucent red, over a background that is opaque black.
    setRoundedColours (dialog, withSkinAlpha (red, 0.8f), withSkinAlpha (red, 0.8f));
    finish (dialog);
}

// Uses the rounded colours of styleErrorLinkDialog but a centred bold message at 12 pixels, which
// in Japanese turns into regular at 14 without kerning.
void styleCompactErrorLinkDialog (const juce::ValueTree& appState, DialogWithButtonHorizontal& dialog)
{
    styleLinkDialog (appState, dialog, black,
                     messageFont (appState, makeSkinBoldFont, 12.0f, 0.1f, JapaneseFont::regularWithoutKerning),
                     juce::Justification::centred);
    setRoundedColours (dialog, withSkinAlpha (red, 0.8f), withSkinAlpha (red, 0.8f));
    finish (dialog);
}

void styleForcedUpdateDialog (const juce::ValueTree& appState, DialogForcedUpdate& dialog)
{
    // Read once so that the title, message and progress fonts agree on one language even if the
    // state changes meanwhile.
    const auto language = getUiLanguage (appState);
    dialog.backgroundColour = withSkinAlpha (red, 0.8f);
    dialog.linkButton.setLookAndFeel (&ZORVASecondaryButtonLNF::getInstance (appState));
    dialog.setTitleFont (makeSkinBoldFont (18.0f, 0.05f, language), white);
    dialog.setMessageFont (makeSkinRegularFont (11.0f, 0.02f, language), black);
    dialog.titleTextEditor.setJustification (juce::Justification::centred);
    dialog.messageTextEditor.setJustification (juce::Justification::centred);
    dialog.setProgressFont (makeSkinRegularFont (11.0f, 0.02f, language), black);
    // Word wrap counts only in a multi-line editor, so the second argument changes nothing and
    // both editors hold a single line.
    dialog.progressMessageEditor.setMultiLine (false, true);
    dialog.progressStatusEditor.setMultiLine (false, true);
    styleProgressBar (dialog.progressBar);
    finish (dialog);
}

void styleSoftwareUpdateDialog (const juce::ValueTree& appState, DialogSoftwareUpdate& dialog)
{
    const auto language = getUiLanguage (appState);
    // In Japanese the bold and black factories both draw with M PLUS 1 Bold, so title and progress
    // text then differ only in height, 13 against 12 pixels.
    const auto bold = makeSkinBoldFont (11.0f, 0.11f, language);
    const auto regular = makeSkinRegularFont (10.0f, 0.11f, language);
    const auto blackFont = makeSkinBlackFont (10.0f, 0.11f, language);

    // Black at 0.4 gives 0x66000000, since 102.4 is cut to 102.
    dialog.backgroundColour = withSkinAlpha (black, 0.4f);
    dialog.linkButton.setLookAndFeel (&ZORVAAlertButtonLNF::getInstance (appState));
    dialog.releaseNotesButton.setLookAndFeel (&ZORVALinkButtonUnderlineGreyLNF::getInstance (appState));
    dialog.versionLabel.setLookAndFeel (&ZORVATextLNFLatoBoldWide11::getInstance (appState));
    dialog.setTitleFont (bold, white);
    dialog.setMessageFont (regular, white);
    dialog.titleTextEditor.setMultiLine (false);
    dialog.setProgressFont (blackFont, white);
    dialog.progressMessageEditor.setMultiLine (false);
    dialog.progressStatusEditor.setMultiLine (false);
    styleProgressBar (dialog.progressBar);
    finish (dialog);
}

void styleReleaseNotesDialog (const juce::ValueTree& appState, DialogReleaseNotes& dialog)
{
    const auto language = getUiLanguage (appState);
    dialog.backgroundColour = white;
    dialog.closeButton.setLookAndFeel (CloseWindowButtonLNF::getInstance());
    dialog.primaryButton.setLookAndFeel (&ZORVASecondaryButtonLNF::getInstance (appState));
    dialog.secondaryButton.setLookAndFeel (&ZORVASecondaryButtonLNF::getInstance (appState));

    // Set before finish(), so that the layout it triggers can use these heights.
    dialog.buttonRowHeight = 20.0f;
    dialog.primaryButtonHeight = 20.0f;
    dialog.titleHeight = 25;
    dialog.subTitleHeight = 15;

    dialog.setTitleFont (makeSkinBoldFont (18.0f, 0.05f, language), black);
    dialog.setMessageFont (makeSkinRegularFont (13.0f, 0.02f, language), black);
    dialog.titleTextEditor.setJustification (juce::Justification::left);
    dialog.messageTextEditor.setJustification (juce::Justification::left);
    dialog.messageTextEditor.setLookAndFeel (&ZORVAReleaseNotesLNF::getInstance (appState));
    // Runs after the font, justification and look-and-feel are set, so anything it sets as well
    // takes precedence; moving it up would reverse that.
    styleReleaseNotesMessageEditor (dialog.messageTextEditor, appState);
    styleReleaseNotesSubTitleEditor (dialog.subTitleTextEditor, appState);
    finish (dialog);
}

// The two update dialogs arrive as their own types and are styled directly. The other three arrive
// as the base type, so each is cast to the kind its style needs, and a failed cast gives null and
// skips that dialog.
void styleViewBaseDialogs (const juce::ValueTree& appState, DialogSoftwareUpdate& updateBanner,
                           DialogForcedUpdate& forcedUpdate, DialogComponent& smallMessage, DialogComponent& message,
                           DialogComponent& confirm)
{
    styleSoftwareUpdateDialog (appState, updateBanner);
    styleForcedUpdateDialog (appState, forcedUpdate);

    // The base view passes its message-only and two-button dialogs here; other kinds are left alone.
    if (auto* small = dynamic_cast<DialogMessageOnly*> (&smallMessage))
        styleSmallErrorDialog (appState, *small);
    // Takes the 11 pixel error style, against 10 pixels for the small message above.
    if (auto* messageOnly = dynamic_cast<DialogMessageOnly*> (&message))
        styleErrorDialog (appState, *messageOnly);
    if (auto* question = dynamic_cast<DialogMessagePrimaryAndSecondaryButton*> (&confirm))
        styleConfirmDialog (appState, *question);
}
} // namespace tessary
