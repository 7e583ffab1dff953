#pragma once

#include "screens/account/InAppMessageComponent.h"
#include "screens/base/ViewBase.h"
#include "ui/dialogs/DialogMessageOnly.h"
#include "ui/dialogs/DialogVertical.h"
#include "ui/dialogs/DialogWithButtonHorizontal.h"
#include "ui/widgets/FadeAnimation.h"
#include "ui/widgets/NestedComboBox.h"
#include "ui/widgets/ThrottledTextButton.h"

namespace tessary
{
/** The account screen's children and texts: the headline with its refresh button, the profile choice with the
    manage and new-profile buttons, the headphone-EQ and preset-EQ selectors, the number of profiles that may
    still be made, the screen's three error and warning dialogs, two busy signs and the in-app message panel.
    It fills the two EQ selectors from the tables once; it lays nothing out and reacts to nothing (the
    controller and the edition class derive from it). Message thread. */
class SettingsAccountView : public ViewBase
{
public:
    explicit SettingsAccountView (const juce::ValueTree& appState);
    ~SettingsAccountView() override;

    void refreshTexts() override;

    /** Applies the current in-app message's colours and fonts to the panel; nothing here. */
    virtual void updateInAppMessagePanel() {}

    /** Fills `selector` with one item per headset row, filed under the row's brand, item id = row + 1. */
    static void fillHeadphoneEqSelector (NestedComboBox& selector);

    /** Fills `selector` with one item per preset, item id = preset id + 1; the names stay in English (the
        combo style translates them when drawing). */
    static void fillPresetEqSelector (juce::ComboBox& selector);

    juce::Label headlineLabel { "headlineLabel" };
    ThrottledTextButton refreshUserDataButton { "refreshUserDataButton" };
    juce::Label profileLabel { "profileLabel" };
    juce::ComboBox currentProfileSelector { "currentProfileSelector" };
    juce::TextButton manageProfilesButton { "manageProfilesButton" };
    ThrottledTextButton retakeButton { "retakeButton" };
    juce::Label hpeqLabel { "hpeqLabel" };
    NestedComboBox currentHpeqSelector { "currentHpeqSelector" };
    juce::Label presetEqLabel { "presetEqLabel" };
    juce::ComboBox currentPresetEqSelector { "currentPresetEqSelector" };
    juce::Label imagesLeftLabel { "imagesLeftLabel" };
    juce::Label imagesLeftInfoLabel { "imagesLeftInfoLabel" };
    DialogMessageOnly errorDialog;
    DialogVertical audioWarningDialog;
    DialogWithButtonHorizontal errorRefreshDialog;
    FadeAnimation refreshAnimation { "refreshAnimation" };
    FadeAnimation profileAnimation { "profileAnimation" };
    InAppMessageComponent inAppMessageComponent { "inAppMessageComponent" };

    /** True while "ProfileArray" lists no profile (missing or empty): the profile controls are hidden, and the
        new-profile button stands alone and asks for an image. Changed only by the controller. */
    bool hasNoProfiles = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsAccountView)
};
} // namespace tessary
