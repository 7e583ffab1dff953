/*
 * Connects the account screen's widgets to the application state and the profile service.
 * Selections and the refresh button are picked up on the message thread and handed to a detached
 * worker, which reads and writes the state under the state lock and goes through onMessageThread()
 * for anything that touches a component. Showing the screen runs a sequence of checks, and hiding
 * it clears the errors and stops the audio monitor. Error texts, chosen ids and the next view
 * travel as state properties, and the constructor registers the screen as a listener to them.
 */
#include "screens/account/SettingsAccountViewCon.h"

#include "commands/AppCommands.h"
#include "core/AppInfo.h"
#include "flows/CurrentHrtfFile.h"
#include "flows/FlowHooks.h"
#include "flows/ProfileListHelpers.h"
#include "flows/ProfileOperations.h"
#include "flows/ReplyHandlers.h"
#include "flows/ResourcesCheck.h"
#include "flows/ServiceResultCode.h"
#include "flows/StatusCheckFlows.h"
#include "localisation/Localisation.h"
#include "screens/account/AccountLinks.h"
#include "screens/account/HeadsetRows.h"
#include "state/AppKeys.h"
#include "state/AppState.h"
#include "state/StateLock.h"

namespace tessary
{
using namespace AppStateKeys;

SettingsAccountViewCon::SettingsAccountViewCon (const juce::ValueTree& tree, GameAudioMonitor& monitor)
    : SettingsAccountView (tree), audioMonitor (monitor)
{
    {
        // The listener list is changed under the lock that also covers property writes, so it
        // cannot change while a worker's write is going through it.
        const ScopedStateLock lock;
        appState.addListener (this);
    }
    assignActions();

    // The screen starts from the current state; the edition's overrides do not exist yet, so these reach
    // the view's and the controller's versions.
    for (const auto* key : { &UILanguage, &ProfileArray, &UserHRTFsLeft, &SoftwareUpdateMessage, &CURR_HPEQ_ID,
                             &CURR_PRESET_EQ_ID })
        valueTreePropertyChanged (appState, *key);
}

SettingsAccountViewCon::~SettingsAccountViewCon()
{
    // The monitor runs only while the screen shows; a screen that goes while showing stops it.
    if (isScreenVisible())
        audioMonitor.stopWatching();

    // Taken only after stopWatching() has returned, so the monitor is not called with the state
    // lock held.
    const ScopedStateLock lock;
    appState.removeListener (this);
}

void SettingsAccountViewCon::assignActions()
{
    myAccountButton.onClick = [this] { myAccountClicked(); };
    refreshUserDataButton.onClick = [this] { refreshClicked(); };
    manageProfilesButton.onClick = [this] { manageProfilesClicked(); };
    currentProfileSelector.onChange = [this] { profileSelectionChanged(); };
    currentHpeqSelector.onChange = [this] { hpeqSelectionChanged(); };
    currentPresetEqSelector.onChange = [this] { presetEqSelectionChanged(); };
    retakeButton.onClick = [this] { retakeClicked(); };
    helpFAQButton.onClick = [this] { helpFAQClicked(); };
    helpSupportButton.onClick = [this] { helpSupportClicked(); };
}

// The account screen is already where the account link leads: it only clears what it shows.
void SettingsAccountViewCon::myAccountClicked() { clearErrors(); }

void SettingsAccountViewCon::refreshClicked()
{
    // Cleared before the worker starts; done later, this could wipe a message that the refresh
    // itself has just written.
    clearErrors();
    startWorker ([] (SettingsAccountViewCon& screen) { screen.refreshUserData(); });
}

void SettingsAccountViewCon::manageProfilesClicked()
{
    clearErrors();
    setViewState (appState, ViewId::manageProfiles);
}

void SettingsAccountViewCon::profileSelectionChanged()
{
    // The id is read here, on the message thread, and copied into the worker, because the combo
    // box may not be asked from there and could have changed by then. The two EQ handlers do the
    // same.
    const auto itemId = currentProfileSelector.getSelectedId();
    startWorker ([itemId] (SettingsAccountViewCon& screen) { screen.applyProfileSelection (itemId); });
}

void SettingsAccountViewCon::hpeqSelectionChanged()
{
    const auto itemId = currentHpeqSelector.getSelectedId();
    startWorker ([itemId] (SettingsAccountViewCon& screen) { screen.applyHpeqSelection (itemId); });
}

void SettingsAccountViewCon::presetEqSelectionChanged()
{
    const auto itemId = currentPresetEqSelector.getSelectedId();
    startWorker ([itemId] (SettingsAccountViewCon& screen) { screen.applyPresetEqSelection (itemId); });
}

void SettingsAccountViewCon::retakeClicked()
{
    clearErrors();
    postCommand (AppCommandId::ShowQR);
}

void SettingsAccountViewCon::helpFAQClicked() { openLink (readState (HelpLink).toString()); }

void SettingsAccountViewCon::helpSupportClicked() { openLink (buildHelpSupportURL (appState, applicationVersion)); }

void SettingsAccountViewCon::startWorker (std::function<void (SettingsAccountViewCon&)> body)
{
    // Shutdown waits for these workers before the screens go, so the plain reference stays valid.
    startDetachedFlowWorker ([this, body = std::move (body)] { body (*this); });
}

void SettingsAccountViewCon::refreshUserData()
{
    // On a worker these changes are only queued, and the queue runs in order: the busy sign
    // appears first, the selection is remembered after any updates queued before it, and the sign
    // goes last.
    onMessageThread ([this] { refreshAnimation.setVisible (true); });

    refreshFromStatusCheck (appState, juce::var (juce::String()));
    checkResourcesUpdate (appState);
    checkSoftwareUpdate (appState);
    checkProfilePresence();
    selectedProfileDeletedChanged();

    // A later selection that fails falls back to this id, so it has to be the profile that the
    // refresh left selected.
    onMessageThread ([this] { rememberedProfileId = currentProfileSelector.getSelectedId(); });
    postCommand (AppCommandId::CheckDllErrorLog);
    onMessageThread ([this] { refreshAnimation.setVisible (false); });
    // Posted after the checks, so that the save covers what they changed in the state.
    postCommand (AppCommandId::SaveLocalUserData);
}

void SettingsAccountViewCon::applyProfileSelection (int itemId)
{
    if (qrWindowShown.load())
        return;

    // Item 3 is profile index 2; with nothing selected, id 0 gives -1, which the test below turns
    // away.
    const auto index = itemId - 1;
    juce::String imageId;
    {
        const ScopedStateLock lock;
        const int current = appState[CurrentHRTFIndexProfiles];
        const auto* profiles = appState[ProfileArray].getArray();
        // Equality with the current index stops selections made by the program itself. The upper
        // bound matters because the list may have shrunk since the click, and getArray() gives
        // null when the property holds no array.
        if (index < 0 || index == current || profiles == nullptr || index >= profiles->size())
            return;
        // Copied out under the lock, since the array may be replaced as soon as it is released;
        // the service calls that follow run without the lock.
        imageId = (*profiles)[index]["img_id"].toString();
    }

    // No step here hides the sign after a success: once the confirmation replaces this screen,
    // visibilityChanged() calls clearErrors(), which does.
    onMessageThread ([this] { profileAnimation.setVisible (true); });

    if (selectProfile (appState, imageId) == ServiceResultCode::Ok)
    {
        // The reply has to be in the state before the next step, because ensureCurrentHrtfFile()
        // works from the state alone.
        applyUserHrtfInfo (appState, runStatusCheck (appState, false, false, true, true));

        // The confirmation says the profile is active: only say so once its HRTF file is stored.
        if (const auto fetched = ensureCurrentHrtfFile (appState); fetched == ServiceResultCode::Ok)
            setViewState (appState, ViewId::confirmation);
        else
            showHrtfFetchFailure (fetched);
    }
    else
    {
        onMessageThread ([this] { restoreProfileSelection(); });
    }

    postCommand (AppCommandId::SaveLocalUserData);
}

void SettingsAccountViewCon::showHrtfFetchFailure (int result)
{
    // Offline, no profile and no pulls left come with their own texts; the others get one here.
    juce::String supportId, shown;
    {
        const ScopedStateLock lock;
        supportId = appState[TEMP_SupportID].toString();
        // The two texts are joined only to test whether either is set; the joined string itself is
        // not displayed.
        shown = appState[TEMP_UserPullErrorMessage].toString() + appState[TEMP_NoInternetErrorMessage].toString();
    }
    if (shown.isNotEmpty())
        return;

    juce::String text;
    // Tested first, so a file that could not be stored keeps its own text even when a support id
    // is present.
    if (result == ServiceResultCode::HrtfStoreFailed)
        text = getLocalisedText (LocalisationKeys::RES_FAIL_HRTF_SAVE);
    else if (supportId.isNotEmpty())
        text = getLocalisedText (LocalisationKeys::ERROR_GENERIC, supportId);
    else
        text = getLocalisedText (LocalisationKeys::RES_FAIL_HRTF_DOWNLOAD);

    writeState (TEMP_UserPullErrorMessage, text);
}

void SettingsAccountViewCon::restoreProfileSelection()
{
    // The notification starts the profile road once more, which stops at once: the index is current again.
    currentProfileSelector.setSelectedId (rememberedProfileId, juce::sendNotificationAsync);
    profileAnimation.setVisible (false);
    // Called by hand, although the visibility has not changed, to run the on-show sequence again.
    // setSelectedId() changes the selection at once and delays only its notice, so that sequence
    // remembers the restored profile.
    visibilityChanged();
}

void SettingsAccountViewCon::applyHpeqSelection (int itemId)
{
    const auto headsetId = headsetIdOfRow (itemId - 1);
    if (! headsetId.has_value())
        return;

    {
        const ScopedStateLock lock;
        // The test and the write share one lock, so two workers started for the same headset
        // cannot both get past it. It also ends the run when the program selects the headset that
        // is already current.
        if ((int) appState[CURR_HPEQ_ID] == *headsetId)
            return;
        appState.setProperty (CURR_HPEQ_ID, *headsetId, nullptr);
    }

    // Only the id is captured, not the screen, so the choice is still saved if the screen has gone
    // by the time this runs.
    juce::MessageManager::callAsync ([id = *headsetId]
    {
        saveHpeqIdToSession ((std::uint64_t) id);
        invokeCommand (AppCommandId::SaveLocalUserData);
    });

    // Set before the view changes, so that whatever the change sets off already finds the flag.
    writeState (TEMP_SkipServerCallsOnAppNavigation, true);
    setViewState (appState, ViewId::confirmation);
}

void SettingsAccountViewCon::applyPresetEqSelection (int itemId)
{
    // Unlike a headset, a preset needs no table lookup: the item id less one is the preset id, and
    // -1 means nothing is selected.
    const auto presetId = itemId - 1;
    if (presetId < 0)
        return;

    {
        const ScopedStateLock lock;
        if ((int) appState[CURR_PRESET_EQ_ID] == presetId)
            return;
        appState.setProperty (CURR_PRESET_EQ_ID, presetId, nullptr);
    }

    juce::MessageManager::callAsync ([presetId]
    {
        savePresetEqIdToSession ((std::uint64_t) presetId);
        invokeCommand (AppCommandId::SaveLocalUserData);
    });

    writeState (TEMP_SkipServerCallsOnAppNavigation, true);
    setViewState (appState, ViewId::confirmation);
}

void SettingsAccountViewCon::visibilityChanged()
{
    screenVisible = isVisible();
    hazeOverlay.setVisible (false);
    softwareUpdateMessageChanged();

    if (! isVisible())
    {
        // Wiping the texts on the way out keeps an old message from waiting in the state for the
        // next visit.
        clearErrors();
        audioMonitor.stopWatching();
        return;
    }

    runOnShowSequence();
}

void SettingsAccountViewCon::runOnShowSequence()
{
    rememberedProfileId = currentProfileSelector.getSelectedId();

    // Coming back from the confirmation screen or profile management, or at start-up, the data is fresh.
    const int previous = readState (PrevViewState);
    if (previous != 0 && previous != ViewId::manageProfiles && previous != ViewId::confirmation)
    {
        refreshFromStatusCheck (appState, juce::var (juce::String()));
        checkResourcesUpdate (appState);
    }

    // These checks run on each showing, also when the fresh data made the service calls above
    // unnecessary.
    checkSoftwareUpdate (appState);
    checkProfilePresence();
    postCommand (AppCommandId::CheckDllErrorLog);

    audioMonitor.startWatching();

    inAppMessageQueueChanged();
}

void SettingsAccountViewCon::checkProfilePresence()
{
    // The refresh worker comes here too, and the screen may have been hidden while its service
    // calls ran.
    if (! isScreenVisible())
        return;

    bool hasProfiles = false;
    {
        // Only the yes or no leaves this block. Holding the lock during the download would make
        // other users of the state wait for it.
        const ScopedStateLock lock;
        hasProfiles = hasAnyProfile (appState[ProfileArray]);
    }

    // The download runs before any component is touched, so the window stays responsive meanwhile.
    if (hasProfiles)
        ensureCurrentHrtfFile (appState);

    onMessageThread ([this, hasProfiles] { showProfilePresence (hasProfiles); });
}

void SettingsAccountViewCon::showProfileControls (bool hasProfiles)
{
    profileLabel.setVisible (hasProfiles);
    currentProfileSelector.setVisible (hasProfiles);
    manageProfilesButton.setVisible (hasProfiles);
    // refreshTexts() chooses the retake button's text by this flag, so the caller has to run it
    // afterwards.
    hasNoProfiles = ! hasProfiles;
}

void SettingsAccountViewCon::showProfilePresence (bool hasProfiles)
{
    showProfileControls (hasProfiles);

    if (! hasProfiles)
    {
        int previous = 0;
        bool updateRequired = false;
        {
            const ScopedStateLock lock;
            previous = appState[PrevViewState];
            updateRequired = appState[SoftwareUpdateRequired];
        }

        if (! isWelcomeOrWebView (previous) && ! updateRequired && ! isLibraryVersionOutOfSync())
        {
            postCommand (AppCommandId::ShowQR);
            qrSubmissionComponent.showNoImageWarning (true);
            qrMessageDialog.toFront (true);
            // Called by hand because a message that is already in the state causes no new property
            // change.
            errorMessageChanged (TEMP_NoInternetErrorMessage);
        }
    }

    refreshTexts();
    // Showing or hiding children does not change this component's size, so JUCE would not lay it
    // out again by itself.
    resized();
    repaint();
}

void SettingsAccountViewCon::clearErrors()
{
    // Each key is written under its own short lock, so another thread may find some texts cleared
    // and others not yet. A text that is already empty causes no notice, as a ValueTree reports
    // only real changes.
    for (const auto* key : { &TEMP_ProfileSelectionErrorMessage, &TEMP_UserPullErrorMessage,
                             &TEMP_NoInternetErrorMessage, &TEMP_ErrorMessageDLL, &TEMP_AudioErrorMessage })
        writeState (*key, juce::String());

    onMessageThread ([this]
    {
        for (auto* child : std::initializer_list<juce::Component*> { &refreshAnimation, &profileAnimation, &errorDialog,
                                                                     &errorRefreshDialog, &releaseNotesDialog,
                                                                     &updateNoticeDialog })
            child->setVisible (false);
    });
}

void SettingsAccountViewCon::onMessageThread (std::function<void()> change)
{
    // On the message thread the change is done when this method returns. On a worker it is merely
    // queued, so the worker's next line must not count on its effect.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        change();
        return;
    }

    // The change usually captures the plain screen pointer, so it may run only while the screen
    // exists. Testing self inside the callback works because components are destroyed on the
    // message thread too, so nothing can come between the test and the change.
    juce::MessageManager::callAsync ([screen = self, change = std::move (change)]
    {
        if (screen != nullptr)
            change();
    });
}

juce::var SettingsAccountViewCon::readState (const juce::Identifier& key) const
{
    const ScopedStateLock lock;
    // The value is copied before the lock is released. Values that belong together need one lock
    // around all their reads, as in showHrtfFetchFailure(), not several calls of this method.
    return appState[key];
}

void SettingsAccountViewCon::writeState (const juce::Identifier& key, const juce::var& value)
{
    const ScopedStateLock lock;
    // A ValueTree calls its listeners inside setProperty(), so they run on the writing thread,
    // possibly a worker, with the lock still held. They must not touch components directly or wait
    // for the message thread.
    appState.setProperty (key, value, nullptr);
}
} // namespace tessary
