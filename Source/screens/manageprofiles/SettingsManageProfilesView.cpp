/*
 * Builds the profile screen's components and gives them their localised texts; it holds no
 * behaviour. The constructor sets the texts first, then adds the children in two groups: those
 * seen from the start, and those that stay hidden until something shows them. Calling refreshTexts
 * again later writes the texts anew without touching the selector's items.
 */
#include "screens/manageprofiles/SettingsManageProfilesView.h"

#include "localisation/Localisation.h"
#include "state/AppKeys.h"

namespace tessary
{
namespace
{
juce::String upperLocalised (const char* key)
{
    return toUpperCaseWithAccents (getLocalisedText (key));
}
} // namespace

SettingsManageProfilesView::SettingsManageProfilesView (const juce::ValueTree& tree) : ViewBase (tree)
{
    refreshTexts();
    headlineLabel.setJustificationType (juce::Justification::bottomLeft);

    for (auto* child : std::initializer_list<juce::Component*> { &headlineLabel, &editNameLabel, &profileSelector,
                                                                 &changeNameButton, &removeProfileButton,
                                                                 &newProfileButton, &cancelButton, &changeNameEditor })
        addAndMakeVisible (child);

    // addChildComponent leaves a child's visibility alone, so these dialogs and busy signs do not
    // appear when the screen opens.
    for (auto* child : std::initializer_list<juce::Component*> { &errorDialog, &errorRefreshDialog, &successDialog,
                                                                 &removeConfirmDialog, &changeNameAnimation,
                                                                 &cancelAnimation })
        addChildComponent (child);

    // Clicks on the captions fall through to whatever lies behind them.
    headlineLabel.setInterceptsMouseClicks (false, true);
    editNameLabel.setInterceptsMouseClicks (false, true);
}

SettingsManageProfilesView::~SettingsManageProfilesView() = default;

juce::Colour SettingsManageProfilesView::getPlaceholderColour()
{
    // Each channel moves towards white: 255 - (255 - 128) / 1.3 gives 157.
    return juce::Colour (128, 128, 128).brighter (0.3f);
}

// The name editor gets its general placeholder back here, so a caller that wants a profile's name
// there has to set it afterwards.
void SettingsManageProfilesView::refreshTexts()
{
    ViewBase::refreshTexts();

    changeNameEditor.setTextToShowWhenEmpty (getLocalisedText (LocalisationKeys::name_placeholder_txt),
                                             getPlaceholderColour());
    // Setting the placeholder does not redraw the editor by itself.
    changeNameEditor.repaint();
    headlineLabel.setText (upperLocalised (LocalisationKeys::manage_profiles_txt), juce::dontSendNotification);
    editNameLabel.setText (upperLocalised (LocalisationKeys::change_name_headline_txt), juce::dontSendNotification);
    changeNameButton.setButtonText (upperLocalised (LocalisationKeys::change_name_btn_txt));
    newProfileButton.setButtonText (upperLocalised (LocalisationKeys::new_profile_txt));
    removeProfileButton.setButtonText (upperLocalised (LocalisationKeys::remove_profile_btn_txt));
    cancelButton.setButtonText (upperLocalised (LocalisationKeys::cancel_btn_txt));
    removeConfirmDialog.setMessageText (getLocalisedText (LocalisationKeys::remove_profile_confirmation));
    removeConfirmDialog.primaryButton.setButtonText (upperLocalised (LocalisationKeys::confirmation_yes));
    removeConfirmDialog.secondaryButton.setButtonText (upperLocalised (LocalisationKeys::confirmation_no));
}
} // namespace tessary
