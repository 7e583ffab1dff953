/*
 * Runs the profile screen: fills the selector from the shared state tree, renames and removes the
 * chosen profile, and shows errors, busy signs and the QR overlay. Rename, removal, cancel and
 * refresh leave the message thread for detached flow workers, which reach the components only
 * through postTo. Errors travel by way of the state: a key is written, valueTreePropertyChanged
 * hears of it on the writer's thread, and showErrorText shows it on the message thread.
 * selectedProfileName and selectedImgId hold the profile that the next rename or removal acts on,
 * so refilling the selector renews them too.
 */
#include "screens/manageprofiles/SettingsManageProfilesViewCon.h"

#include "commands/AppCommands.h"
#include "flows/FlowHooks.h"
#include "flows/ProfileOperations.h"
#include "flows/ReplyHandlers.h"
#include "flows/ResourcesCheck.h"
#include "flows/StatusCheckFlows.h"
#include "localisation/Localisation.h"
#include "screens/manageprofiles/ProfileSelection.h"
#include "state/AppKeys.h"
#include "state/AppState.h"
#include "state/StateLock.h"

namespace tessary
{
namespace
{
using namespace AppStateKeys;

/** The check every road of this screen runs after a change: the user's profiles and the in-app messages. */
void refreshUserProfiles (const juce::ValueTree& tree)
{
    applyUserHrtfInfo (tree, runStatusCheck (tree, false, false, true, true));
}

void saveUserData()
{
    postCommand (AppCommandId::SaveLocalUserData);
}
} // namespace

SettingsManageProfilesViewCon::SettingsManageProfilesViewCon (const juce::ValueTree& tree)
    : SettingsManageProfilesView (tree)
{
    {
        const ScopedStateLock lock;
        appState.addListener (this);
    }
    wireCallbacks();
    // The tree reports changes only, so the count it already holds is fed in by hand to set the
    // new-profile button. The class is named because a virtual call in a constructor does not
    // reach a derived class anyway.
    SettingsManageProfilesViewCon::valueTreePropertyChanged (appState, UserHRTFsLeft);
}

SettingsManageProfilesViewCon::~SettingsManageProfilesViewCon()
{
    // Under the lock, so the listener list does not change while writeState on another thread is
    // calling the listeners.
    const ScopedStateLock lock;
    appState.removeListener (this);
}

void SettingsManageProfilesViewCon::wireCallbacks()
{
    profileSelector.onChange = [this] { profileSelectorChanged(); };
    changeNameEditor.onTextChange = [this] { nameEditorTextChanged(); };
    // Return presses the button instead of calling changeNameClicked, so the key takes the same
    // road as a click.
    changeNameEditor.onReturnKey = [this] { changeNameButton.triggerClick(); };
    changeNameButton.onClick = [this] { changeNameClicked(); };
    removeProfileButton.onClick = [this] { removeProfileClicked(); };
    newProfileButton.onClick = [this] { newProfileClicked(); };
    cancelButton.onClick = [this] { cancelClicked(); };
    removeConfirmDialog.primaryButton.onClick = [this] { confirmRemoveClicked(); };
    removeConfirmDialog.secondaryButton.onClick = [this] { cancelRemoveClicked(); };
}

juce::var SettingsManageProfilesViewCon::readState (const juce::Identifier& key) const
{
    const ScopedStateLock lock;
    return appState[key];
}

// setProperty calls the listeners before it returns, on this thread and with the lock held. On the
// message thread that can lead through valueTreePropertyChanged to showErrorText, whose readState
// takes the lock again, so the lock has to be re-entrant. Writing the value that is already there
// calls no listener.
void SettingsManageProfilesViewCon::writeState (const juce::Identifier& key, const juce::var& value)
{
    const ScopedStateLock lock;
    appState.setProperty (key, value, nullptr);
}

// Needs no living screen to be called, so a worker can use it after the screen has closed. The
// pointer is tested when the call runs on the message thread, and the work is dropped if the
// screen is gone.
void SettingsManageProfilesViewCon::postTo (SafeScreen screen, std::function<void (SettingsManageProfilesViewCon&)> work)
{
    juce::MessageManager::callAsync ([screen, work = std::move (work)]
    {
        if (screen != nullptr)
            work (*screen);
    });
}

void SettingsManageProfilesViewCon::post (std::function<void (SettingsManageProfilesViewCon&)> work)
{
    postTo (self, std::move (work));
}

// Runs the work before returning when already on the message thread, otherwise queues it. Callers
// therefore cannot count on either order.
void SettingsManageProfilesViewCon::onMessageThread (std::function<void (SettingsManageProfilesViewCon&)> work)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        work (*this);
    else
        post (std::move (work));
}

void SettingsManageProfilesViewCon::setAnimationVisible (FadeAnimation& animation, bool visible)
{
    // Raised without taking the keyboard focus from the component that has it.
    if (visible)
        animation.toFront (false);
    animation.setVisible (visible);
}

//==============================================================================
void SettingsManageProfilesViewCon::visibilityChanged()
{
    changeNameEditor.clear();
    refreshTexts();

    if (isVisible())
    {
        // Unlike on the button roads, the check runs within this call, so the selector is filled
        // from the state as the check left it.
        refreshUserProfiles (appState);
        fillProfileSelector();
    }
    else
    {
        clearErrors();
    }

    // Has to come last: refreshTexts has put the general placeholder in, and fillProfileSelector
    // may have changed the selected name.
    showPlaceholderName();
}

void SettingsManageProfilesViewCon::showPlaceholderName()
{
    changeNameEditor.setTextToShowWhenEmpty (selectedProfileName, getPlaceholderColour());
    changeNameEditor.repaint();
}

void SettingsManageProfilesViewCon::fillProfileSelector()
{
    // The state holds an array index and the selector wants an item id: index 2 selects id 3. A
    // missing index reads as 0 and selects the first profile.
    fillSelector ((int) readState (CurrentHRTFIndexProfiles) + 1, false);
}

void SettingsManageProfilesViewCon::refillProfileSelectorKeepingSelection()
{
    fillSelector (profileSelector.getSelectedId(), true);
}

// Rebuilds the selector's items and renews the selected name and image id. With keepSelection both
// come from the list entry, which is how a renamed profile's new name gets here; without it the
// name is the state's current one.
void SettingsManageProfilesViewCon::fillSelector (int idToSelect, bool keepSelection)
{
    juce::var profiles;
    juce::String currentName;
    {
        // Both are read under one lock, so no writer that takes it can change one between the two
        // reads.
        const ScopedStateLock lock;
        profiles = appState[ProfileArray];
        currentName = appState[CurrentHRTFName].toString();
    }

    const auto* entries = profiles.getArray();
    // Without a list, the old items and the old selection stay as they are.
    if (entries == nullptr)
        return;

    // The cleared selection reaches profileSelectorChanged once, after the new selection is in place.
    profileSelector.clear (juce::sendNotificationAsync);
    // Ids start at 1 because a ComboBox keeps 0 for "nothing selected"; three profiles get ids 1
    // to 3, and getProfileEntry takes the 1 off again.
    for (int index = 0; index < entries->size(); ++index)
        profileSelector.addItem (entries->getReference (index)["name"].toString(), index + 1);
    profileSelector.setSelectedId (idToSelect, juce::dontSendNotification);

    const auto selected = getProfileEntry (profiles, idToSelect);
    if (keepSelection)
    {
        // If the list no longer has this id, the former name and image id are kept.
        if (selected.has_value())
        {
            selectedProfileName = selected->name;
            selectedImgId = selected->imgId;
        }
        return;
    }

    selectedProfileName = currentName;
    // An empty id means that no entry matches, and confirmRemoveClicked then removes nothing.
    selectedImgId = selected.has_value() ? selected->imgId : juce::String();
}

void SettingsManageProfilesViewCon::profileSelectorChanged()
{
    // Also runs after a refill, through the selector's delayed change call. An id without an entry
    // leaves the former selection in place.
    if (const auto selected = getProfileEntry (readState (ProfileArray), profileSelector.getSelectedId()))
    {
        selectedProfileName = selected->name;
        selectedImgId = selected->imgId;
    }

    showPlaceholderName();
    if (successDialog.isVisible())
        successDialog.setVisible (false);
}

void SettingsManageProfilesViewCon::nameEditorTextChanged()
{
    // An empty editor differs from the selected name as well and leaves the button enabled;
    // changeNameClicked turns blank names down.
    changeNameButton.setEnabled (changeNameEditor.getText() != selectedProfileName);
    clearErrors();
}

//==============================================================================
void SettingsManageProfilesViewCon::changeNameClicked()
{
    clearErrors();

    const auto newName = changeNameEditor.getText();
    const auto oldName = selectedProfileName;

    if (isBlankProfileName (newName))
    {
        // Only the state is written; the listener brings the text to the error dialog.
        writeState (TEMP_ProfileUpdateErrorMessage, getLocalisedText (LocalisationKeys::HU_PU_403_3));
        return;
    }

    // After clearErrors, which hides this sign.
    setAnimationVisible (changeNameAnimation, true);

    // The worker takes copies of the names and the safe pointer, never the bare this, since the
    // screen may close while the service answers. The copied tree still refers to the same shared
    // state.
    startDetachedFlowWorker ([safeThis = self, tree = appState, oldName, newName]
    {
        if (renameProfile (tree, oldName, newName) == ServiceResultCode::Ok)
        {
            refreshUserProfiles (tree);
            postTo (safeThis, [] (SettingsManageProfilesViewCon& screen)
            {
                screen.refillProfileSelectorKeepingSelection();
                juce::Component::unfocusAllComponents();
                screen.changeNameEditor.clear();
                screen.refreshTexts();
            });
        }

        // Posted whether or not the rename succeeded, and after the refill, so the sign goes once
        // the new list is in place.
        postTo (safeThis, [] (SettingsManageProfilesViewCon& screen)
                { screen.setAnimationVisible (screen.changeNameAnimation, false); });
        saveUserData();
    });
}

void SettingsManageProfilesViewCon::removeProfileClicked()
{
    clearErrors();
    hazeOverlay.toFront (false);
    hazeOverlay.setVisible (true);
    removeConfirmDialog.toFront (false);
    removeConfirmDialog.setVisible (true);
}

void SettingsManageProfilesViewCon::cancelRemoveClicked()
{
    hazeOverlay.setVisible (false);
    removeConfirmDialog.setVisible (false);
}

void SettingsManageProfilesViewCon::confirmRemoveClicked()
{
    hazeOverlay.setVisible (false);
    removeConfirmDialog.setVisible (false);

    // The entry the user chose, by its identity: never looked up again by a name two profiles may share.
    const auto imgId = selectedImgId;
    if (imgId.isEmpty())
        return;

    startDetachedFlowWorker ([safeThis = self, tree = appState, imgId]
    {
        if (removeProfile (tree, imgId) == ServiceResultCode::Ok)
        {
            refreshUserProfiles (tree);
            postTo (safeThis, [] (SettingsManageProfilesViewCon& screen)
            {
                // Goes back to the state's current profile, since the id that was selected may now
                // name another entry or none.
                screen.fillProfileSelector();
                // Posted after the selector's own change call, which hides this message.
                screen.post ([] (SettingsManageProfilesViewCon& s) { s.showRemovedMessage(); });
                screen.resized();
                screen.repaint();
            });
        }

        postTo (safeThis, [] (SettingsManageProfilesViewCon& screen)
              { screen.setAnimationVisible (screen.changeNameAnimation, false); });
        saveUserData();
    });
}

void SettingsManageProfilesViewCon::showRemovedMessage()
{
    successDialog.setMessageText (getLocalisedText (LocalisationKeys::HU_RP_200_1));
    successDialog.toFront (false);
    successDialog.setVisible (true);
    resized();
}

void SettingsManageProfilesViewCon::newProfileClicked()
{
    clearErrors();
    postCommand (AppCommandId::ShowQR);
}

void SettingsManageProfilesViewCon::cancelClicked()
{
    // Queued before the worker starts, so showing the sign comes ahead of the worker's call that
    // hides it.
    post ([] (SettingsManageProfilesViewCon& screen) { screen.setAnimationVisible (screen.cancelAnimation, true); });

    startDetachedFlowWorker ([safeThis = self, tree = appState]
    {
        refreshUserProfiles (tree);
        setViewState (tree, ViewId::account);
        postTo (safeThis, [] (SettingsManageProfilesViewCon& screen)
              { screen.setAnimationVisible (screen.cancelAnimation, false); });
    });
}

void SettingsManageProfilesViewCon::refreshClicked()
{
    clearErrors();
    changeNameEditor.clear();

    startDetachedFlowWorker ([safeThis = self, tree = appState]
    {
        postTo (safeThis, [] (SettingsManageProfilesViewCon& screen)
              { screen.setAnimationVisible (screen.changeNameAnimation, true); });
        refreshFromStatusCheck (tree, juce::var (juce::String()));
        checkResourcesUpdate (tree);
        checkSoftwareUpdate (tree);
        postTo (safeThis, [] (SettingsManageProfilesViewCon& screen)
        {
            // The checks may have changed the list, so the selection returns to the current
            // profile before the busy sign goes.
            screen.fillProfileSelector();
            screen.setAnimationVisible (screen.changeNameAnimation, false);
        });
        saveUserData();
    });
}

//==============================================================================
void SettingsManageProfilesViewCon::clearErrors()
{
    // Hides the rename's busy sign and the success message along with the errors, so whatever
    // should be seen has to be shown after this call.
    errorDialog.setVisible (false);
    changeNameAnimation.setVisible (false);
    successDialog.setVisible (false);
    errorRefreshDialog.setVisible (false);

    // Emptying the keys lets the same error be reported twice: an unchanged value would call no
    // listener. Each real change comes back to showErrorText with an empty text, which hides the
    // dialogs and goes no further.
    for (const auto* key : { &TEMP_ProfileUpdateErrorMessage, &TEMP_NoInternetErrorMessage,
                             &TEMP_ProfileRemovalErrorMessage, &TEMP_ProfileSelectionErrorMessage })
        writeState (*key, juce::String());
}

// Runs on whichever thread wrote the property, so it touches no component itself: it copies the
// value and passes it to the message thread. Error keys may be handled within the call, the QR
// keys and the profile count are always queued.
void SettingsManageProfilesViewCon::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key)
{
    if (key == TEMP_ProfileUpdateErrorMessage || key == TEMP_NoInternetErrorMessage
        || key == TEMP_ProfileRemovalErrorMessage || key == TEMP_QRError)
    {
        const auto text = tree[key].toString();
        onMessageThread ([key, text] (SettingsManageProfilesViewCon& screen) { screen.showErrorText (key, text); });
    }
    else if (key == TEMP_SelectedProfileDeleted)
    {
        const bool deleted = tree[key];
        onMessageThread ([deleted] (SettingsManageProfilesViewCon& screen) { screen.showSelectedProfileDeleted (deleted); });
    }
    else if (key == TEMP_QRViewVisible)
    {
        const bool wanted = tree[key];
        // Visibility is tested when the call runs, so a screen hidden in the meantime does not
        // open the overlay; a request to close it goes through either way.
        post ([wanted] (SettingsManageProfilesViewCon& screen) { screen.showQROverlay (wanted && screen.isVisible()); });
    }
    else if (key == TEMP_QRExitWarningVisible)
    {
        const bool show = tree[key];
        post ([show] (SettingsManageProfilesViewCon& screen)
        {
            screen.exitWarningDialog.setVisible (show);
            if (show)
                screen.exitWarningDialog.toFront (true);
        });
    }
    else if (key == TEMP_QRDialogMessageVisible)
    {
        const bool show = tree[key];
        post ([show] (SettingsManageProfilesViewCon& screen)
        {
            screen.qrMessageDialog.setVisible (show);
            if (show)
                screen.qrMessageDialog.toFront (true);
        });
    }
    else if (key == TEMP_QRDialogMessage)
    {
        // The text is read when the call runs, so a burst of changes shows the last one.
        post ([] (SettingsManageProfilesViewCon& screen)
              { screen.qrMessageDialog.setMessageText (screen.readState (TEMP_QRDialogMessage).toString()); });
    }
    else if (key == UserHRTFsLeft)
    {
        const int left = tree[key];
        post ([left] (SettingsManageProfilesViewCon& screen) { screen.updateNewProfileButton (left); });
    }
}

void SettingsManageProfilesViewCon::showErrorText (const juce::Identifier& key, const juce::String& text)
{
    // With the flag set, a failed removal gets the refresh button, while a missing connection or a
    // QR error still gets the plain dialog.
    const bool withButton = (key == TEMP_ProfileRemovalErrorMessage || key == TEMP_ProfileUpdateErrorMessage)
                            && (bool) readState (TEMP_ShowProfileUpdateErrorButton);

    if (text.isEmpty() || ! isVisible())
    {
        errorDialog.setVisible (false);
        errorRefreshDialog.setVisible (false);
    }
    else if (withButton)
    {
        errorRefreshDialog.linkButton.onClick = [this] { refreshClicked(); };
        errorRefreshDialog.setLinkButtonText (getLocalisedText (LocalisationKeys::refresh_txt));
        errorDialog.setVisible (false);
        errorRefreshDialog.toFront (false);
        errorRefreshDialog.setMessageText (text);
        errorRefreshDialog.resized();
        errorRefreshDialog.repaint();
        errorRefreshDialog.setVisible (true);
    }
    else
    {
        // Empties the key this text came from, which calls this method again with an empty text.
        // The text is a copy and the dialog is shown afterwards, so the message survives.
        clearErrors();
        errorDialog.toFront (false);
        errorDialog.setMessageText (text);
        errorDialog.setVisible (true);
    }

    resized();
    repaint();
}

void SettingsManageProfilesViewCon::showSelectedProfileDeleted (bool deleted)
{
    if (deleted)
    {
        // Comes before the warning is set, because it hides the same dialog.
        clearErrors();
        errorDialog.toFront (false);
        errorDialog.setMessageText (getLocalisedText (LocalisationKeys::selected_profile_changed_warning_txt,
                                                      readState (CurrentHRTFName).toString()));
        errorDialog.setVisible (true);
    }
    else
    {
        // Hides the dialog whichever error it is showing.
        errorDialog.setVisible (false);
    }

    resized();
    repaint();
}

void SettingsManageProfilesViewCon::showQROverlay (bool show)
{
    if (show)
    {
        hazeOverlay.opacity = 0.6f;
        // Each toFront goes above the one before. From bottom to top: the haze, the QR message if
        // it is wanted, the QR component, the error dialog.
        hazeOverlay.toFront (true);
        hazeOverlay.setVisible (true);
        if ((bool) readState (TEMP_QRDialogMessageVisible))
            qrMessageDialog.toFront (true);
        qrSubmissionComponent.toFront (true);
        qrSubmissionComponent.setVisible (true);
        errorDialog.toFront (true);
    }
    else
    {
        // The QR message dialog is left alone here; its own state key shows and hides it.
        hazeOverlay.setVisible (false);
        qrSubmissionComponent.setVisible (false);
    }

    resized();
    repaint();
}

void SettingsManageProfilesViewCon::updateNewProfileButton (int profilesLeft)
{
    // With 1 or more profiles left the button is enabled and opaque; at 0 or below it is disabled
    // and half transparent.
    newProfileButton.setEnabled (profilesLeft > 0);
    newProfileButton.setAlpha (profilesLeft > 0 ? 1.0f : 0.5f);
    resized();
    repaint();
}
} // namespace tessary
