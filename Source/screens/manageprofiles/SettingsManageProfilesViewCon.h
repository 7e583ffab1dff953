#pragma once

#include "screens/manageprofiles/SettingsManageProfilesView.h"

#include <functional>

namespace tessary
{
/** The behaviour of the profile management screen: the user picks a profile of the account in the selector
    (which never changes the current profile), renames or removes it, starts a new profile through the QR
    window, or goes back to the account screen.

    Showing the screen refreshes the profile list from the service; hiding it clears its errors. A rename,
    a removal, the refresh and the way back each run their service calls on a detached worker; every change
    of a component happens on the message thread. Removal acts on the identity ("img_id") of the selected
    entry, so two profiles of the same name are told apart, and nothing is sent without a selection.

    The screen also listens to `appState`: error texts, the deleted-profile warning, the QR overlay and its
    two dialogs, and the number of profiles left (the new-profile button). A reaction that runs on a worker
    posts its component work to the message thread and never waits for it. */
class SettingsManageProfilesViewCon : public SettingsManageProfilesView, public juce::ValueTree::Listener
{
public:
    explicit SettingsManageProfilesViewCon (const juce::ValueTree& appState);
    ~SettingsManageProfilesViewCon() override;

    void visibilityChanged() override;
    void clearErrors() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;

    /** Fills the selector from "ProfileArray" and selects the current profile ("CurrentHRTFIndexProfiles").
        A list that is not an array leaves the selector as it was. Message thread. */
    void fillProfileSelector();

    /** The same fill, keeping the selected position. Message thread. */
    void refillProfileSelectorKeepingSelection();

    const juce::String& getSelectedProfileName() const noexcept { return selectedProfileName; }
    const juce::String& getSelectedImgId() const noexcept { return selectedImgId; }

protected:
    using SafeScreen = juce::Component::SafePointer<SettingsManageProfilesViewCon>;

    juce::String selectedProfileName;
    juce::String selectedImgId;

    /** Made once on the message thread, so workers and listeners only copy it. */
    const SafeScreen self { this };

private:
    void wireCallbacks();
    void profileSelectorChanged();
    void nameEditorTextChanged();
    void changeNameClicked();
    void removeProfileClicked();
    void cancelRemoveClicked();
    void confirmRemoveClicked();
    void newProfileClicked();
    void cancelClicked();
    void refreshClicked();

    void fillSelector (int idToSelect, bool keepSelection);
    void showPlaceholderName();
    void showRemovedMessage();
    void showQROverlay (bool show);
    void updateNewProfileButton (int profilesLeft);
    void showErrorText (const juce::Identifier& key, const juce::String& text);
    void showSelectedProfileDeleted (bool deleted);
    void setAnimationVisible (FadeAnimation& animation, bool visible);

    /** Runs `work` on the message thread: at once when called there, else posted; dropped if the screen
        has gone by then. */
    void onMessageThread (std::function<void (SettingsManageProfilesViewCon&)> work);


    /** Posts `work` to the message thread, dropped if the screen has gone by then. Workers use the static
        form with the pointer they took on the message thread. */
    void post (std::function<void (SettingsManageProfilesViewCon&)> work);
    static void postTo (SafeScreen screen, std::function<void (SettingsManageProfilesViewCon&)> work);

    juce::var readState (const juce::Identifier& key) const;
    void writeState (const juce::Identifier& key, const juce::var& value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsManageProfilesViewCon)
};
} // namespace tessary
