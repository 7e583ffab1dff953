/*
 * Gives the inherited profile management components their skin styles, paints the background and
 * divider, and computes all bounds. The constructor styles everything once; refreshTexts() repeats
 * the parts that are set again when the interface language changes. A change of language or of the
 * profile error text arrives in valueTreePropertyChanged(), which posts a restyle, a new layout
 * and a repaint to the message thread. Layout runs header, content, dialogs, in that order,
 * because the later steps read bounds set by the earlier ones, and paint() reads them too.
 */
#include "screens/manageprofiles/ZORVASettingsManageProfilesView.h"

#include "state/AppKeys.h"
#include "ui/layout/LayoutRectangles.h"
#include "ui/layout/TextFit.h"
#include "ui/lookandfeel/ZORVAButtonLNFs.h"
#include "ui/lookandfeel/ZORVAComboBoxLNF.h"
#include "ui/lookandfeel/ZORVALinkButtonLNFs.h"
#include "ui/lookandfeel/ZORVALogoButtonLNF.h"
#include "ui/lookandfeel/ZORVAPrimaryButtonLNF.h"
#include "ui/lookandfeel/ZORVATextEditorLNF.h"
#include "ui/lookandfeel/ZORVATextLNFs.h"
#include "ui/skin/SkinFontFactory.h"
#include "ui/skin/SkinImages.h"
#include "ui/styles/DialogStyles.h"
#include "ui/styles/PaintRoutines.h"
#include "ui/styles/TextEditorStyles.h"

namespace tessary
{
namespace
{
constexpr int contentTop = 140;
constexpr int contentLeft = 43;
constexpr int fieldWidth = 225;
// Passed only when asking a look-and-feel for its caption font; the buttons themselves are laid
// out 30 or 20 high.
constexpr int measuredButtonHeight = 18;
constexpr int buttonRowHeight = 30;
constexpr int secondRowHeight = 20;
constexpr int animationSize = 30;

// Measures with the font of the label's current look-and-feel, so the styles must be set before
// the layout runs.
float labelTextWidth (juce::Label& label)
{
    return (float) label.getLookAndFeel().getLabelFont (label).getStringWidth (label.getText());
}

float buttonTextWidth (juce::TextButton& button)
{
    return (float) button.getLookAndFeel()
        .getTextButtonFont (button, measuredButtonHeight)
        .getStringWidth (button.getButtonText());
}

// Text height plus 15, capped at maximumMessageHeight: a text 40 high gives 55, one 300 high gives
// 270 instead of 315.
int messageHeight (DialogComponent& dialog)
{
    return juce::jmin (ZORVASettingsManageProfilesView::maximumMessageHeight,
                       dialog.messageTextEditor.getTextHeight() + 15);
}

// flexStart pins the item to the start of the cross axis: the left edge in the column, the top
// edge in the button row.
juce::FlexItem startItem (juce::Component& component, float width)
{
    return juce::FlexItem (component).withWidth (width).withAlignSelf (juce::FlexItem::AlignSelf::flexStart);
}
} // namespace

ZORVASettingsManageProfilesView::ZORVASettingsManageProfilesView (const juce::ValueTree& tree)
    : SettingsManageProfilesViewCon (tree)
{
    logoButton.setLookAndFeel (&ZORVALogoButtonLNF::getInstance());
    myAccountButton.setLookAndFeel (&ZORVALinkButtonLNF::getInstance (appState));
    styleFrameDialogs();
    styleOwnDialogs();
    styleComponents();
}

// The look-and-feels are shared instances that the components only point to, and JUCE asserts when
// one is deleted while still in use. A component that is given a look-and-feel in this class
// therefore belongs in this list too.
ZORVASettingsManageProfilesView::~ZORVASettingsManageProfilesView()
{
    for (juce::Component* component : std::initializer_list<juce::Component*> {
             &logoButton, &myAccountButton, &headlineLabel, &editNameLabel, &profileSelector, &changeNameButton,
             &cancelButton, &removeProfileButton, &newProfileButton, &changeNameEditor, &languageLabel,
             &languageSelector })
        component->setLookAndFeel (nullptr);
}

void ZORVASettingsManageProfilesView::styleFrameDialogs()
{
    styleErrorDialog (appState, qrMessageDialog);
    styleConfirmDialog (appState, exitWarningDialog);
    styleQRWindow (appState, qrSubmissionComponent);
    styleCompactErrorLinkDialog (appState, errorRefreshDialog);
}

void ZORVASettingsManageProfilesView::styleOwnDialogs()
{
    errorDialog.backgroundColour = ViewBase::paletteRed.withAlpha (0.8f);
    // The font is made for one interface language, with 1 standing in while the state holds none,
    // so this method has to run again after a language change.
    errorDialog.setMessageFont (makeSkinBoldFont (11.0f, 0.1f, appState.getProperty (AppStateKeys::UILanguage, 1)),
                                juce::Colours::white);
    errorDialog.messageTextEditor.setJustification (juce::Justification::centred);
    errorDialog.resized();
    errorDialog.repaint();

    styleConfirmDialog (appState, removeConfirmDialog);
    // Set after the shared style so that 30 is the value that stands. resized() is called directly
    // because unchanged bounds would not trigger it.
    removeConfirmDialog.messageHeight = 30;
    removeConfirmDialog.resized();
    removeConfirmDialog.repaint();

    styleSuccessDialog (appState, successDialog);
}

// Runs from the constructor only. Of these styles, refreshTexts() repeats just the name editor's
// and the language selector's.
void ZORVASettingsManageProfilesView::styleComponents()
{
    headlineLabel.setLookAndFeel (&ZORVATextLNFHeadline::getInstance (appState));
    editNameLabel.setLookAndFeel (&ZORVATextLNFSubHeadline::getInstance (appState));
    profileSelector.setLookAndFeel (&ZORVAComboBoxLNF::getInstance (appState));
    changeNameButton.setLookAndFeel (&ZORVAPrimaryButtonLNF::getInstance (appState));
    cancelButton.setLookAndFeel (&ZORVAPrimaryButtonLNF::getInstance (appState));
    removeProfileButton.setLookAndFeel (&ZORVATertiaryButtonLNF::getInstance (appState));
    newProfileButton.setLookAndFeel (&ZORVATertiaryButtonLNF::getInstance (appState));
    changeNameEditor.setLookAndFeel (&ZORVATextEditorLNF::getInstance (appState));
    styleNameEditor (changeNameEditor, appState);
    languageLabel.setLookAndFeel (&ZORVATextLNFLatoReg10::getInstance (appState));
    languageSelector.setLookAndFeel (&ZORVALanguageComboBoxLNF::getInstance (appState));
}

void ZORVASettingsManageProfilesView::refreshTexts()
{
    SettingsManageProfilesView::refreshTexts();
    styleFrameDialogs();
    styleOwnDialogs();
    styleNameEditor (changeNameEditor, appState);

    // Set again so that the selector's fonts follow a new interface language.
    languageSelector.setLookAndFeel (nullptr);
    // JUCE ignores a look-and-feel that is already set, so the nullptr step is what makes this
    // count as a change and notifies the selector.
    languageSelector.setLookAndFeel (&ZORVALanguageComboBoxLNF::getInstance (appState));
}

void ZORVASettingsManageProfilesView::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    // The inherited reactions come first and see every key; the filter below limits only the
    // restyling.
    SettingsManageProfilesViewCon::valueTreePropertyChanged (tree, key);

    if (key != AppStateKeys::UILanguage && key != AppStateKeys::TEMP_ProfileUpdateErrorMessage)
        return;

    // Laid out again after a new error text, the error dialog takes the height of that text.
    juce::MessageManager::callAsync ([safeThis = self]
    {
        // The callback runs later on the message thread, when the screen may already be gone. The
        // pointer has the base class's type, but the virtual calls below still reach this class's
        // overrides.
        if (safeThis == nullptr)
            return;
        // Texts and fonts come before resized(), because the layout measures the captions to find
        // its widths.
        safeThis->refreshTexts();
        safeThis->resized();
        safeThis->repaint();
    });
}

//==============================================================================
void ZORVASettingsManageProfilesView::paint (juce::Graphics& g)
{
    paintSettingsBackground (g, getLocalBounds().toFloat());
    paintHeadlineMarker (g, headlineLabel);

    // Without a divider image no line is drawn. The line sits in the middle of the 40 high gap
    // above the remove row: at the preferred size the button row ends at 330, the remove row
    // starts at 370 and the line lies at 350.
    if (auto* divider = getSkinImages().dividerLine.get())
        divider->drawWithin (g,
                             { (float) changeNameButton.getX(), (float) removeProfileButton.getY() - 20.0f,
                               (float) (cancelButton.getRight() - changeNameButton.getX() + 5), 1.0f },
                             juce::RectanglePlacement::stretchToFit, 0.8f);
}

void ZORVASettingsManageProfilesView::resized()
{
    ViewBase::resized();
    layOutHeader();
    layOutContent();
    layOutDialogs();
}

void ZORVASettingsManageProfilesView::layOutHeader()
{
    logoButton.setBounds (logoButtonBounds());
    languageLabel.setBounds (languageLabelBounds());
    languageSelector.setBounds (widenedToTheLeft (languageSelectorBounds(),
                                                  getFittedComboBoxWidth (languageSelector, languageSelectorBounds().getHeight(),
                                                                          languageSelectorBounds().getWidth())));
    // Must precede the next statement, which places the animation relative to this button's new
    // bounds.
    myAccountButton.setBounds (widenedToTheLeft (myAccountButtonBounds(),
                                                 getFittedButtonWidth (myAccountButton, myAccountButtonBounds().getHeight())));
    accountAnimation.setBounds (boundsBeside (myAccountButton, 10, 0, true));
}

void ZORVASettingsManageProfilesView::layOutContent()
{
    // The rule's multiples of the text widths, or what the whole texts need at the rows' heights when more.
    const auto fitted = [] (juce::TextButton& button, int height, float ruleWidth)
    { return (float) getFittedButtonWidth (button, height, (int) ruleWidth); };
    // The cast to int drops the fraction: a caption 55 wide asks for 71 here (1.3 times), 99 for
    // the change button (1.8 times) and 154 for the cancel button (2.8 times).
    const float removeWidth = fitted (removeProfileButton, secondRowHeight, 1.3f * buttonTextWidth (removeProfileButton));
    const float newWidth = fitted (newProfileButton, secondRowHeight, 1.3f * buttonTextWidth (newProfileButton));
    const float changeWidth = fitted (changeNameButton, buttonRowHeight, 1.8f * buttonTextWidth (changeNameButton));
    const float cancelWidth = fitted (cancelButton, buttonRowHeight, 2.8f * buttonTextWidth (cancelButton));

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items.add (startItem (headlineLabel, (float) getFittedLabelWidth (headlineLabel, (int) labelTextWidth (headlineLabel)))
                          .withMinHeight (34).withMargin ({ 0, 0, 10, 0 }));
    column.items.add (startItem (profileSelector, (float) getFittedComboBoxWidth (profileSelector, 34, (int) fieldWidth))
                          .withMinHeight (34).withMargin ({ 0, 0, 16, 4 }));
    column.items.add (startItem (editNameLabel, (float) getFittedLabelWidth (editNameLabel, (int) labelTextWidth (editNameLabel)))
                          .withMinHeight (17));
    column.items.add (startItem (changeNameEditor, fieldWidth).withMinHeight (33).withMargin ({ 0, 0, 16, 4 }));
    // In this pass the button stands for its whole row: its bounds become the rectangle that the
    // button row is laid out in below. The remove button does the same for the second row.
    column.items.add (startItem (changeNameButton, 720).withHeight (buttonRowHeight));
    // Both buttons plus the 20 between them, so the second row fits exactly and flex shrinking has
    // nothing to squeeze.
    column.items.add (startItem (removeProfileButton, removeWidth + newWidth + 20)
                          .withHeight (secondRowHeight)
                          .withMargin ({ 40, 0, 0, 0 }));
    column.performLayout (getLocalBounds().withTrimmedTop (contentTop).withTrimmedLeft (contentLeft));

    juce::FlexBox buttonRow;
    buttonRow.items.add (startItem (changeNameButton, changeWidth).withHeight (buttonRowHeight).withMargin ({ 0, 0, 0, 4 }));
    buttonRow.items.add (startItem (cancelButton, cancelWidth).withHeight (buttonRowHeight).withMargin ({ 0, 0, 0, 9 }));
    // Reads the row rectangle and then overwrites it with the button's own bounds, so it has to
    // follow the column pass. With a change width of 99, the button spans 47 to 146 and the cancel
    // button starts at 155.
    buttonRow.performLayout (changeNameButton.getBounds());

    juce::FlexBox secondRow;
    secondRow.items.add (juce::FlexItem (removeProfileButton).withWidth (removeWidth).withHeight (secondRowHeight)
                             .withMargin ({ 0, 20, 0, 0 }));
    secondRow.items.add (juce::FlexItem (newProfileButton).withWidth (newWidth).withHeight (secondRowHeight));
    secondRow.performLayout (removeProfileButton.getBounds());

    changeNameAnimation.setBounds (boundsBeside (changeNameEditor, animationSize, 0, false));
    cancelAnimation.setBounds (boundsBeside (cancelButton, animationSize, 0, false));
}

void ZORVASettingsManageProfilesView::layOutDialogs()
{
    const int top = logoButton.getBottom() + 10;
    const int width = changeNameButton.getWidth() + cancelButton.getWidth() + 60;
    // Centres the messages on 360, the middle of the preferred width of 720. Button widths of 99
    // and 154 give a width of 313 and a left edge of 204.
    const int left = 360 - width / 2;

    const int errorHeight = messageHeight (errorDialog);
    errorDialog.setBounds (left, top, width, errorHeight);
    // The width first, so that the message wraps as it will show; then the height that shows all of it.
    errorRefreshDialog.setBounds (profileSelector.getRight() + 10, 165, 300, 60);
    errorRefreshDialog.setSize (300, juce::jmax (60, errorRefreshDialog.getNeededHeight()));
    // Stacked 5 below the error dialog, so a longer error text pushes this message down instead of
    // being covered by it.
    successDialog.setBounds (left, top + errorHeight + 5, width, messageHeight (successDialog));
    // At the preferred size this spans 224 to 294: it covers the name label and editor, while the
    // selector above, ending at 218, still shows which profile is about to be removed.
    removeConfirmDialog.setBounds (110, editNameLabel.getY() - 10, 500, 70);

    hazeOverlay.setBounds (0, 0, 1440, 1024);
    qrSubmissionComponent.setBounds (qrWindowBounds());
    qrMessageDialog.setBounds (messageDialogBounds());
    exitWarningDialog.setBounds (confirmDialogBounds());
}
} // namespace tessary
