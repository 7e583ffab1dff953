#pragma once

#include "screens/base/ViewBase.h"
#include "ui/dialogs/DialogMessageOnly.h"
#include "ui/dialogs/DialogMessagePrimaryAndSecondaryButton.h"
#include "ui/dialogs/DialogWithButtonHorizontal.h"
#include "ui/widgets/FadeAnimation.h"
#include "ui/widgets/ThrottledTextButton.h"

namespace tessary
{
/** The profile management screen's components and texts: the profile selector, the name editor with its
    caption and button, the remove, new-profile and cancel buttons, two busy signs and four dialogs (errors,
    an error with a refresh button, the removal message and the removal confirmation). The controller
    (SettingsManageProfilesViewCon) gives them their behaviour, the edition class their look. Message thread. */
class SettingsManageProfilesView : public ViewBase
{
public:
    explicit SettingsManageProfilesView (const juce::ValueTree& appState);
    ~SettingsManageProfilesView() override;

    void refreshTexts() override;

    /** The colour of the name editor's text while it is empty. */
    static juce::Colour getPlaceholderColour();

    juce::Label headlineLabel { "headlineLabel" };
    juce::Label editNameLabel { "editNameLabel" };
    juce::ComboBox profileSelector { "profileSelector" };
    juce::TextEditor changeNameEditor { "changeNameEditor" };
    ThrottledTextButton changeNameButton { "changeNameButton" };
    juce::TextButton removeProfileButton { "removeProfileButton" };
    juce::TextButton newProfileButton { "newProfileButton" };
    juce::TextButton cancelButton { "cancelButton" };
    FadeAnimation changeNameAnimation { "changeNameAnimation" };
    FadeAnimation cancelAnimation { "cancelAnimation" };
    DialogMessageOnly errorDialog;
    DialogWithButtonHorizontal errorRefreshDialog;
    DialogMessageOnly successDialog;
    DialogMessagePrimaryAndSecondaryButton removeConfirmDialog;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsManageProfilesView)
};
} // namespace tessary
