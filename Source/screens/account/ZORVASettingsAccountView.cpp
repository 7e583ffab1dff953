/*
 * Gives the account screen its skin: it assigns styles to the controls and dialogs, paints the
 * background and computes the bounds from measured text widths. Behaviour stays in the base class,
 * whose hooks are overridden here. Texts, styles and layout depend on one another in that order,
 * so refreshTexts sets the texts, styles the dialogs again and then lays out. The layout itself is
 * a chain as well: the column comes first, the rows start from bounds just set, the dialogs go
 * below the lowest control, and the in-app panel is fitted last. Message colours come from the top
 * of the shared message queue, copied under the state lock.
 */
#include "screens/account/ZORVASettingsAccountView.h"

#include "localisation/Localisation.h"
#include "messages/InAppMessageQueue.h"
#include "screens/account/AccountLayout.h"
#include "state/AppKeys.h"
#include "state/StateLock.h"
#include "ui/layout/LayoutRectangles.h"
#include "ui/layout/TextFit.h"
#include "ui/lookandfeel/ZORVAButtonLNFs.h"
#include "ui/lookandfeel/ZORVAComboBoxLNF.h"
#include "ui/lookandfeel/ZORVALinkButtonLNFs.h"
#include "ui/lookandfeel/ZORVALogoButtonLNF.h"
#include "ui/lookandfeel/ZORVANestedComboBoxLNF.h"
#include "ui/lookandfeel/ZORVAPrimaryButtonLNF.h"
#include "ui/lookandfeel/ZORVATextLNFs.h"
#include "ui/skin/SkinFontFactory.h"
#include "ui/skin/SkinImages.h"
#include "ui/styles/DialogStyles.h"
#include "ui/styles/PaintRoutines.h"

namespace tessary
{
namespace
{
/** Width in whole pixels of the label's text in the font its style gives it. */
float labelWidth (juce::Label& label)
{
    // The font is asked from the style, not from the label, because the style decides what is
    // drawn; measuring with another font would cut texts off or leave gaps.
    return (float) label.getLookAndFeel().getLabelFont (label).getStringWidth (label.getText());
}

/** The label's width by the layout's rule, widened to what its whole text needs. */
float fittedLabelWidth (juce::Label& label, float ruleWidth)
{
    // Rounded up before the conversion to whole pixels: a rule width of 61.2 becomes 62, where
    // plain truncation would lose part of the last letter.
    return (float) getFittedLabelWidth (label, (int) std::ceil (ruleWidth));
}

/** Width in whole pixels of the button's text in the font its style gives it for the height. */
float buttonWidth (juce::TextButton& button, int height)
{
    return (float) button.getLookAndFeel().getTextButtonFont (button, height).getStringWidth (button.getButtonText());
}

/** The button's width by the layout's rule, widened to what its whole text needs at the height it gets. */
float fittedButtonWidth (juce::TextButton& button, int height, float ruleWidth)
{
    // The height matters because the style may choose its font by it. A text 45 wide under a 1.3
    // rule gives 58.5, so 59 is passed on, and the result grows beyond that if the whole text
    // needs more.
    return (float) getFittedButtonWidth (button, height, (int) std::ceil (ruleWidth));
}

juce::Colour colourOf (ArgbColour argb) { return juce::Colour (argb); }
} // namespace

ZORVASettingsAccountView::ZORVASettingsAccountView (const juce::ValueTree& tree, GameAudioMonitor& audioMonitor)
    : SettingsAccountViewCon (tree, audioMonitor)
{
    logoButton.setLookAndFeel (&ZORVALogoButtonLNF::getInstance());
    myAccountButton.setLookAndFeel (&ZORVALinkButtonLNF::getInstance (appState));

    styleViewBaseDialogs (appState, softwareUpdateDialog, forcedUpdateDialog, errorDialog, qrMessageDialog,
                          exitWarningDialog);
    styleCompactErrorLinkDialog (appState, errorRefreshDialog);
    styleReleaseNotesDialog (appState, releaseNotesDialog);
    styleErrorDialog (appState, updateNoticeDialog);
    styleWarningLinkDialog (appState, audioWarningDialog);
    audioWarningDialog.resized();
    // Comes after styleViewBaseDialogs, which is given errorDialog too, so the large style has the
    // last word where both set the same property.
    styleLargeErrorDialog (appState, errorDialog);
    errorDialog.resized();
    styleQRWindow (appState, qrSubmissionComponent);

    headlineLabel.setJustificationType (juce::Justification::bottomLeft);
    headlineLabel.setLookAndFeel (&ZORVATextLNFHeadline::getInstance (appState));
    styleChildren();
    // Without a border the label's bounds hug its text, and paint draws the version pill around
    // exactly these bounds.
    appVersionLabel.setBorderSize (juce::BorderSize<int> (0));
    // Must follow styleChildren, which gives this selector the ordinary combo box style; in the
    // opposite order the nested style would be lost.
    currentHpeqSelector.setLookAndFeel (&ZORVANestedComboBoxLNF::getInstance (appState));
}

ZORVASettingsAccountView::~ZORVASettingsAccountView() = default;

void ZORVASettingsAccountView::styleChildren()
{
    // JUCE does not take ownership of a look-and-feel, so these shared instances have to outlive
    // the controls that use them. One instance serves several controls, so changing it changes
    // them together.
    auto& tertiary = ZORVATertiaryButtonLNF::getInstance (appState);
    auto& comboBox = ZORVAComboBoxLNF::getInstance (appState);
    auto& subHeadline = ZORVATextLNFSubHeadline::getInstance (appState);

    helpFAQButton.setLookAndFeel (&tertiary);
    helpSupportButton.setLookAndFeel (&tertiary);
    refreshUserDataButton.setLookAndFeel (&tertiary);
    currentProfileSelector.setLookAndFeel (&comboBox);
    manageProfilesButton.setLookAndFeel (&tertiary);
    retakeButton.setLookAndFeel (&tertiary);
    currentHpeqSelector.setLookAndFeel (&comboBox);
    currentPresetEqSelector.setLookAndFeel (&comboBox);
    for (auto* label : { &profileLabel, &hpeqLabel, &presetEqLabel, &imagesLeftLabel })
        label->setLookAndFeel (&subHeadline);
    imagesLeftInfoLabel.setLookAndFeel (&ZORVATextLNFInfo::getInstance (appState));
    languageLabel.setLookAndFeel (&ZORVATextLNFLatoReg10::getInstance (appState));
    languageSelector.setLookAndFeel (&ZORVALanguageComboBoxLNF::getInstance (appState));
    appVersionLabel.setLookAndFeel (&ZORVATextLNFLatoBlack11::getInstance (appState));
}

void ZORVASettingsAccountView::paint (juce::Graphics& g)
{
    paintSettingsBackground (g, getLocalBounds().toFloat());
    paintHeadlineMarker (g, headlineLabel);

    // Without the image the version text is simply drawn on the background. The pill is painted
    // here, in the parent, so it lies behind the label.
    if (auto* pill = getSkinImages().versionPill.get())
    {
        const auto b = appVersionLabel.getBounds().toFloat();
        // The pill reaches 7 pixels past the label on the left and right and 1 above and below: a
        // label at (100, 200) of 40 by 14 gets a pill at (93, 199) of 54 by 16. It is stretched to
        // that box without keeping its proportions, so it follows the length of the text.
        pill->drawWithin (g, { b.getX() - 7.0f, b.getY() - 1.0f, b.getWidth() + 14.0f, b.getHeight() + 2.0f },
                          juce::RectanglePlacement::stretchToFit, 1.0f);
    }
}

void ZORVASettingsAccountView::refreshTexts()
{
    // The base class sets the texts first, because styleDialogs measures the button captions and
    // the layout at the end measures nearly everything else.
    SettingsAccountView::refreshTexts();
    styleDialogs();

    // The selector takes the new language's fonts only when its style is set afresh.
    languageSelector.setLookAndFeel (nullptr);
    languageSelector.setLookAndFeel (&ZORVALanguageComboBoxLNF::getInstance (appState));

    // Without profiles the new-profile button stands alone in its own row and asks for an image.
    if (hasNoProfiles)
        retakeButton.setLookAndFeel (&ZORVAPrimaryButtonLNF::getInstance (appState));
    else
        retakeButton.setLookAndFeel (&ZORVATertiaryButtonLNF::getInstance (appState));

    // The new texts and the button style chosen above change the measured widths, so the layout
    // has to be done again even though the size of the screen is the same.
    resized();
    repaint();
}

// Applies the dialog styles again after the texts changed. The large error style again follows the
// shared styling, as in the constructor, and the dialogs are laid out inside once their style is
// set.
void ZORVASettingsAccountView::styleDialogs()
{
    styleViewBaseDialogs (appState, softwareUpdateDialog, forcedUpdateDialog, errorDialog, qrMessageDialog,
                          exitWarningDialog);
    styleWarningLinkDialog (appState, audioWarningDialog);
    audioWarningDialog.resized();
    styleCompactErrorLinkDialog (appState, errorRefreshDialog);
    errorRefreshDialog.resized();
    styleLargeErrorDialog (appState, errorDialog);
    errorDialog.resized();
    styleReleaseNotesDialog (appState, releaseNotesDialog);
    styleErrorDialog (appState, updateNoticeDialog);

    // At least 80 wide, or what the whole text needs at the height the dialog gives each button.
    releaseNotesDialog.primaryButtonWidth =
        getFittedButtonWidth (releaseNotesDialog.primaryButton, (int) releaseNotesDialog.primaryButtonHeight,
                              juce::jmax (80, DialogComponent::getTextWidth (releaseNotesDialog.primaryButton)));
    // Measured against the height of the button row, while the primary button uses its own height.
    // A caption 64 wide starts from 80 and one 95 wide from 95; the fitting can then only widen it
    // for the whole text.
    releaseNotesDialog.secondaryButtonWidth =
        getFittedButtonWidth (releaseNotesDialog.secondaryButton, (int) releaseNotesDialog.buttonRowHeight,
                              juce::jmax (80, DialogComponent::getTextWidth (releaseNotesDialog.secondaryButton)));
    // The widths set above take effect only when the dialog places its buttons again, so this has
    // to follow both assignments.
    releaseNotesDialog.resized();
    releaseNotesDialog.repaint();
    styleQRWindow (appState, qrSubmissionComponent);
}

// Dresses the panel for the message on top of the queue; the texts are filled in by the base class
// before it calls this. It reads the queue itself instead of being handed the message, and copies
// the entry under the lock so the styling below runs without holding it.
void ZORVASettingsAccountView::updateInAppMessagePanel()
{
    auto& queue = InAppMessageQueue::getInstance();
    std::optional<InAppMessage> top;
    int language = LanguageId::english;
    {
        const ScopedStateLock lock;
        if (queue.size() > 0)
            top = queue.top();
        language = appState.getProperty (AppStateKeys::UILanguage, LanguageId::english);
    }

    auto& panel = inAppMessageComponent;
    if (! top.has_value())
    {
        // With an empty store there are no colours to apply, so the panel is hidden and the
        // styling and layout are skipped.
        panel.setVisible (false);
        return;
    }

    const auto& message = *top;
    panel.outlineColour = colourOf (message.borderColour);
    panel.fillColour = colourOf (message.backgroundColour);
    // The cast gives the list a single element type, which the loop needs because the promo code
    // editor is of a derived class.
    for (auto* editor : { &panel.messageEditorTop, &panel.messageEditorBottom,
                          static_cast<juce::TextEditor*> (&panel.promoCodeEditor) })
        editor->setJustification (juce::Justification::centred);

    // The colours are stored in the style object itself, not in the button, so they must be set
    // anew for each message; otherwise the button would keep those of the message before.
    auto& cta = ZORVAInAppMessageCtaButtonLNF::getInstance (appState);
    cta.setCaptionColour (colourOf (message.ctaTextColour));
    cta.setOutlineColour (colourOf (message.ctaBorderColour));
    cta.setFillColour (colourOf (message.ctaBackgroundColour));
    panel.setCtaLookAndFeel (&cta);

    auto& dismiss = ZORVAInAppMessageDismissButtonLNF::getInstance (appState);
    dismiss.setCaptionColour (colourOf (message.dismissTextColour));
    panel.setDismissLookAndFeel (&dismiss);

    // The language goes into the font choice, so the panel's editors get a font made for the
    // language the message is shown in.
    panel.setMessageFont (makeSkinRegularFont (10.0f, 0.0f, language), colourOf (message.headerTextColour));
    panel.setPromoCodeFont (makeSkinBoldFont (9.0f, 0.0f, language), colourOf (message.promoCodeColour));
    // The fonts change how the text wraps, so the panel is laid out inside before the screen's own
    // resized asks for its preferred height.
    panel.resized();
    panel.repaint();

    refreshTexts();
    resized();
    repaint();
}

void ZORVASettingsAccountView::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    // The base class goes first, so its reaction has put the new texts or profile names in place
    // before the refresh below measures them. From a worker both are posted, and the message queue
    // keeps that order.
    SettingsAccountViewCon::valueTreePropertyChanged (tree, key);

    // A new profile list may need a wider profile selector.
    if (key == AppStateKeys::UILanguage || key == AppStateKeys::SoftwareUpdateMessage
        || key == AppStateKeys::SoftwareUpdateRequired || key == AppStateKeys::ProfileArray)
        onMessageThread ([this]
        {
            refreshTexts();
            resized();
            repaint();
        });
}

// Places everything from measured widths, so it must run again after a change of text, style or
// visibility, not just of size. The steps build on each other: several read back bounds that an
// earlier step has set, so they cannot be reordered freely.
void ZORVASettingsAccountView::resized()
{
    using namespace accountLayout;

    logoButton.setBounds (logoButtonBounds());
    // Extra width for a longer caption is added on the left, so the button's right edge stays
    // where the layout puts it.
    myAccountButton.setBounds (widenedToTheLeft (myAccountButtonBounds(),
                                                 getFittedButtonWidth (myAccountButton, myAccountButtonBounds().getHeight())));
    languageLabel.setBounds (languageLabelBounds());
    languageSelector.setBounds (widenedToTheLeft (languageSelectorBounds(),
                                                  getFittedComboBoxWidth (languageSelector, languageSelectorBounds().getHeight(),
                                                                          languageSelectorBounds().getWidth())));
    // Run before the content is placed, so that where both set the bounds of a control, the ones
    // below stand.
    ViewBase::resized();

    const auto area = contentArea (getLocalBounds());
    // The column depends on whether there are profiles: without them the profile and EQ rows give
    // way to a strip for the new-profile button.
    const auto column = layOutColumn (area, hasNoProfiles);

    // The headline gets what its text needs, while the refresh button gets 1.3 times its caption,
    // so both follow the language.
    const auto headline = layOutHeadlineRow (column.headline, fittedLabelWidth (headlineLabel, labelWidth (headlineLabel)),
                                             fittedButtonWidth (refreshUserDataButton, 20, 1.3f * buttonWidth (refreshUserDataButton, 1)));
    headlineLabel.setBounds (headline.headline);
    refreshUserDataButton.setBounds (headline.refreshButton);

    if (! hasNoProfiles)
    {
        profileLabel.setBounds (column.profileLabel);
        currentProfileSelector.setBounds (column.profileSelector);
        hpeqLabel.setBounds (column.hpeqLabel);
        currentHpeqSelector.setBounds (column.hpeqSelector);
    }
    imagesLeftLabel.setBounds (column.imagesLeftLabel);
    imagesLeftInfoLabel.setBounds (column.imagesLeftInfo);

    // Without profiles these rows work on the bounds of the last layout with profiles.
    const auto profileRow = layOutProfileRow (currentProfileSelector.getBounds(),
                                              fittedButtonWidth (manageProfilesButton, 20, 1.3f * buttonWidth (manageProfilesButton, 18)),
                                              fittedButtonWidth (retakeButton, 20, 1.3f * buttonWidth (retakeButton, 18)),
                                              (float) getFittedComboBoxWidth (currentProfileSelector, 34, 136));
    // The row was computed from the bounds the column gave this selector and may widen it for long
    // profile names, so this replaces the earlier bounds.
    currentProfileSelector.setBounds (profileRow.selector);
    manageProfilesButton.setBounds (profileRow.manageButton);
    // Final only when there are profiles; otherwise the strip further down places this button
    // again.
    retakeButton.setBounds (profileRow.retakeButton);

    const auto headings = layOutEqHeadingsRow (hpeqLabel.getBounds(), fittedLabelWidth (hpeqLabel, labelWidth (hpeqLabel)),
                                               fittedLabelWidth (presetEqLabel, labelWidth (presetEqLabel) + 18.0f));
    // Has to be set before presetX is taken, because the preset column starts from the right edge
    // of this label.
    hpeqLabel.setBounds (headings.hpeqLabel);
    presetEqLabel.setBounds (headings.presetEqLabel);

    // The skin's style knows how wide the preset names are in its popup, and the closed box takes
    // that width. With any other style the cast gives null and the box falls back to 136.
    auto* presetStyle = dynamic_cast<ZORVAComboBoxLNF*> (&currentPresetEqSelector.getLookAndFeel());
    const auto presetBoxWidth = presetStyle != nullptr ? (float) presetStyle->getPopupWidth (currentPresetEqSelector) : 136.0f;
    // A headset heading that ends at 200 puts the preset column at 218. The same x goes to the
    // selector row and to the preset heading, so a longer translation moves both together.
    const auto presetX = hpeqLabel.getRight() + 18;
    const auto selectors = layOutEqSelectorsRow (currentHpeqSelector.getBounds(), hpeqBoxWidth (labelWidth (hpeqLabel)),
                                                 presetBoxWidth, presetX);
    currentHpeqSelector.setBounds (selectors.hpeqSelector);
    currentPresetEqSelector.setBounds (selectors.presetEqSelector);
    // Only the x is corrected; the height on the row stays as the headings row computed it.
    presetEqLabel.setTopLeftPosition (presetX, presetEqLabel.getY());

    // Has to come after the profile row, which has placed this button too. Standing alone, it is
    // 30 high and takes its caption plus 60: a caption of 100 asks for 160.
    if (hasNoProfiles)
        retakeButton.setBounds (layOutRetakeStrip (column.buttonStrip,
                                                   fittedButtonWidth (retakeButton, 30, buttonWidth (retakeButton, 30) + 60.0f)));

    const auto footer = layOutFooterRow (area, fittedLabelWidth (appVersionLabel, labelWidth (appVersionLabel)),
                                         fittedButtonWidth (helpFAQButton, 20, faqWidth (buttonWidth (helpFAQButton, 1))),
                                         fittedButtonWidth (helpSupportButton, 20, supportWidth (buttonWidth (helpSupportButton, 1))),
                                         footerGap);
    // Set from the fitted text width, and the pill in paint is drawn from these bounds, so it
    // follows the version text.
    appVersionLabel.setBounds (footer.versionLabel);
    helpFAQButton.setBounds (footer.faqButton);
    helpSupportButton.setBounds (footer.supportButton);

    // A fixed area from the top left corner, not taken from the component's current bounds.
    hazeOverlay.setBounds (0, 0, 1440, 1024);
    qrSubmissionComponent.setBounds (qrWindowBounds());
    qrMessageDialog.setBounds (messageDialogBounds());
    exitWarningDialog.setBounds (confirmDialogBounds());

    softwareUpdateDialog.setBounds (updateBannerBounds (softwareUpdateDialog.getContentWidth()));
    // Placed relative to the banner, whose width depends on its content, so the banner's bounds
    // must be set first. The same holds for the forced dialog and its animation.
    softwareUpdateAnimation.setBounds (boundsBeside (softwareUpdateDialog, 30, 12, false));
    forcedUpdateDialog.setBounds (forcedUpdateDialogBounds());
    updateNoticeDialog.setBounds (updateNoticeBounds());
    forcedUpdateAnimation.setBounds (boundsBelowCentre (forcedUpdateDialog, 30, 130));
    releaseNotesDialog.setBounds (releaseNotesDialogBounds());

    // Has to wait until the images-left count, the new-profile button and the QR window have their
    // final bounds, because it reads all three.
    layOutDialogs();

    // Both animations sit beside a button, so they are placed after the last step that can move
    // it.
    refreshAnimation.setBounds (boundsBeside (refreshUserDataButton, 20, 0, false));
    profileAnimation.setBounds (boundsBeside (retakeButton, 20, 0, false));

    // Hidden controls are left out, since they may still have the bounds of an earlier layout and
    // the panel should not be fitted around something that does not show.
    std::vector<juce::Rectangle<int>> controls;
    for (auto* control : std::initializer_list<juce::Component*> { &refreshUserDataButton, &currentProfileSelector,
                                                                  &manageProfilesButton, &retakeButton,
                                                                  &currentHpeqSelector, &currentPresetEqSelector })
        if (control->isVisible())
            controls.push_back (control->getBounds());
    inAppMessageComponent.setBounds (inAppPanelBounds (inAppMessageComponent.getPreferredHeight(),
                                                       helpSupportButton.getHeight(), controls));
}

// Gives the three dialogs that carry errors and warnings the same area and fits each one's height
// to its text. They share the place, so the reactions in the base class decide which of them
// shows.
void ZORVASettingsAccountView::layOutDialogs()
{
    using namespace accountLayout;

    // Below the lowest control of the column: the images-left count, or the new-profile button standing alone.
    auto lowest = imagesLeftInfoLabel.getBottom();
    // Without profiles the button has its own strip, which can end below the count: bottoms of 300
    // and 340 give 340. With profiles it sits in the profile row, so the count alone decides.
    if (hasNoProfiles)
        lowest = juce::jmax (lowest, retakeButton.getBottom());
    // While the QR window shows, its bottom edge is handed over as well, so the dialogs can be
    // placed in relation to the window instead of the column behind it.
    const auto area = dialogArea (qrSubmissionComponent.isVisible(), qrSubmissionComponent.getBottom(), lowest);

    // Each dialog first takes the area's width with no height, so that its text wraps as it will show and is
    // measured without the room that centring it in a taller box would add; then the height it needs.
    const auto fit = [&area] (DialogComponent& dialog, const std::function<int()>& neededHeight)
    {
        dialog.setBounds (dialogBounds (area, 0));
        dialog.setBounds (dialogBounds (area, neededHeight()));
    };
    // The height is passed as a function because it is right only after fit has set the width; a
    // plain value would be measured at the old width. This dialog needs its text height plus 15,
    // so a text of 40 gives 55.
    fit (errorDialog, [this] { return errorDialog.messageTextEditor.getTextHeight() + 15; });
    fit (errorRefreshDialog, [this] { return errorRefreshDialog.getNeededHeight(); });
    fit (audioWarningDialog, [this] { return audioWarningDialog.getNeededHeight(); });
}
} // namespace tessary
