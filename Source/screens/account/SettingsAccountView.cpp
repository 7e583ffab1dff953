/*
 * Puts the account screen's widgets together, fills the two EQ selectors from their tables and
 * writes the localised texts. Item ids are table positions plus one, because a combo box keeps 0
 * for "nothing selected"; the controller takes the one off again when it handles a selection.
 * refreshTexts() depends on hasNoProfiles and so has to run again whenever that flag changes, not
 * just when the language does.
 */
#include "screens/account/SettingsAccountView.h"

#include "TessaryHpeq/HeadsetList.h"
#include "TessaryPresetEq/PresetEqIrTable.h"
#include "localisation/Localisation.h"
#include "state/AppKeys.h"

namespace tessary
{
SettingsAccountView::SettingsAccountView (const juce::ValueTree& tree) : ViewBase (tree)
{
    // Named with its class because a virtual call from a constructor could not reach a derived
    // override. hasNoProfiles is still true here, so the retake button starts with the text that
    // asks for an image.
    SettingsAccountView::refreshTexts();

    for (auto* child : std::initializer_list<juce::Component*> {
             &headlineLabel, &refreshUserDataButton, &profileLabel, &currentProfileSelector, &manageProfilesButton,
             &retakeButton, &hpeqLabel, &currentHpeqSelector, &presetEqLabel, &currentPresetEqSelector,
             &imagesLeftLabel, &imagesLeftInfoLabel })
        addAndMakeVisible (child);

    // Later children lie above earlier ones: the panel above the dialogs, all above the base's children.
    for (auto* child : std::initializer_list<juce::Component*> { &errorDialog, &audioWarningDialog,
                                                                 &errorRefreshDialog, &refreshAnimation,
                                                                 &profileAnimation, &inAppMessageComponent })
        addChildComponent (child);

    // Clicks on the texts reach the screen beneath, whose drag moves the window.
    for (auto* label : { &headlineLabel, &profileLabel, &hpeqLabel, &presetEqLabel, &imagesLeftLabel,
                         &imagesLeftInfoLabel })
        label->setInterceptsMouseClicks (false, true);

    fillHeadphoneEqSelector (currentHpeqSelector);
    fillPresetEqSelector (currentPresetEqSelector);
}

SettingsAccountView::~SettingsAccountView() = default;

void SettingsAccountView::fillHeadphoneEqSelector (NestedComboBox& selector)
{
    selector.clear();

    const spatial::HeadsetEntry* rows = nullptr;
    std::size_t count = 0;
    // The selector was cleared above, so a failed fetch leaves it empty instead of showing old
    // items.
    if (! spatial::GetHeadsetList (&rows, &count))
        return;

    // The items must keep the table's order: headsetIdOfRow() later takes the selected id minus
    // one as a row of the same table.
    for (std::size_t row = 0; row < count; ++row)
        selector.addNestedItem (juce::String::fromUTF8 (rows[row].brand), juce::String::fromUTF8 (rows[row].model));
}

void SettingsAccountView::fillPresetEqSelector (juce::ComboBox& selector)
{
    selector.clear (juce::sendNotificationAsync);

    const spatial::PresetEqEntry* rows = nullptr;
    std::size_t count = 0;
    if (! spatial::GetPresetEqList (&rows, &count))
        return;

    // Row 0 becomes item 1, and applyPresetEqSelection() turns item 1 back into preset 0.
    for (std::size_t row = 0; row < count; ++row)
        selector.addItem (juce::String::fromUTF8 (rows[row].name), (int) row + 1);
}

void SettingsAccountView::refreshTexts()
{
    ViewBase::refreshTexts();

    const auto upper = [] (const char* key) { return toUpperCaseWithAccents (getLocalisedText (key)); };
    using namespace LocalisationKeys;

    headlineLabel.setText (upper (account_detail_txt), juce::dontSendNotification);
    refreshUserDataButton.setButtonText (upper (refresh_txt));
    profileLabel.setText (upper (profile_select_txt), juce::dontSendNotification);
    manageProfilesButton.setButtonText (upper (manage_profiles_txt));
    // The controller's showProfilePresence() sets the flag first and then calls this method, so
    // the button's text matches the profile controls that are visible.
    retakeButton.setButtonText (upper (hasNoProfiles ? new_image_txt : new_profile_txt));
    hpeqLabel.setText (upper (headphone_eq_headline), juce::dontSendNotification);
    presetEqLabel.setText (upper (preset_eq_headline), juce::dontSendNotification);
    imagesLeftLabel.setText (upper (img_remaining_txt), juce::dontSendNotification);
}
} // namespace tessary
