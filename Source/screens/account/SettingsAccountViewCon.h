#pragma once

#include "messages/InAppMessage.h"
#include "screens/account/GameAudioMonitor.h"
#include "screens/account/SettingsAccountView.h"
#include "screens/browser/PreparedEngine.h"

#include <atomic>
#include <functional>
#include <memory>

namespace tessary
{
/** The account screen's behaviour: the actions behind its buttons and selectors, what it does each time it is
    shown or hidden, and its reactions to `appState`.

    Choosing a profile asks the service to select it, reloads the profile list, makes sure the profile's HRTF
    file is stored and moves to the confirmation screen; a refusal shows the service's error and puts the
    previous profile back. Choosing a headphone EQ or a preset EQ stores its id in `appState` and in the
    session file that the game side reads, then moves to the confirmation screen.

    The reactions run on the thread that writes a key, which may be a worker holding the state lock: they read
    the values there, and change components at once on the message thread or, from any other thread, through
    a posted call, so a writer never waits for the message thread. The keys are tested in a fixed order and
    only the first match reacts. Workers run detached (shutdown waits for them); the calls they post find the
    screen through a safe pointer.

    Actions run on the message thread; clearErrors and checkProfilePresence on any thread. */
class SettingsAccountViewCon : public SettingsAccountView, public juce::ValueTree::Listener
{
public:
    /** `audioMonitor` watches the game's audio while the screen shows; it must outlive the screen. */
    SettingsAccountViewCon (const juce::ValueTree& appState, GameAudioMonitor& audioMonitor);
    ~SettingsAccountViewCon() override;

    void visibilityChanged() override;
    void clearErrors() override;

    /** Shows the profile controls when "ProfileArray" lists profiles (first making sure the current HRTF file is
        stored, which may download it), else hides them and asks for a first profile through the QR window.
        Nothing while the screen is hidden. Blocks the caller for the download. */
    void checkProfilePresence();

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;

    /** The item id that was selected in the profile selector when the screen was last shown or refreshed. */
    int rememberedProfileId = 0;

protected:
    /** Runs `change` now on the message thread, else posts it there (it is dropped when the screen is gone). */
    void onMessageThread (std::function<void()> change);

    /** Whether the screen shows, readable from any thread. */
    bool isScreenVisible() const noexcept { return screenVisible.load(); }

    /** Made once, on the message thread while the screen is built: the framework makes a component's
        weak-reference holder on first use without a lock, so the calls that workers post carry copies of
        this one. */
    const juce::Component::SafePointer<SettingsAccountViewCon> self { this };

private:
    GameAudioMonitor& audioMonitor;
    std::atomic<bool> screenVisible { false };
    std::atomic<bool> qrWindowShown { false };

    /** The key whose text `errorDialog` was given last (the profile-removed warning's is
        "TEMP_SelectedProfileDeleted"): what the dialog shows is decided here, never read back from it, whose
        text layout changes. Message thread, or a thread that holds the message-manager lock. */
    juce::Identifier errorDialogSource;

    /** While the in-app message's call to action opens the in-app page: its engine, started ahead. */
    std::unique_ptr<PreparedEngine> preparedPage;

    void assignActions();
    void myAccountClicked();
    void refreshClicked();
    void manageProfilesClicked();
    void profileSelectionChanged();
    void hpeqSelectionChanged();
    void presetEqSelectionChanged();
    void retakeClicked();
    void helpFAQClicked();
    void helpSupportClicked();

    void refreshUserData();
    void applyProfileSelection (int itemId);
    void applyHpeqSelection (int itemId);
    void applyPresetEqSelection (int itemId);
    void restoreProfileSelection();
    void runOnShowSequence();
    void showProfileControls (bool hasProfiles);
    void showProfilePresence (bool hasProfiles);
    void showHrtfFetchFailure (int result);
    void startWorker (std::function<void (SettingsAccountViewCon&)> body);

    // The reactions, one per key group, in the order they are tested.
    void languageChanged();
    void profileListChanged();
    void hpeqIdChanged();
    void presetEqIdChanged();
    void imagesLeftChanged();
    void softwareUpdateMessageChanged();
    void qrViewVisibleChanged();
    void qrExitWarningChanged();
    void qrDialogMessageVisibleChanged();
    void qrDialogMessageChanged();
    void errorMessageChanged (const juce::Identifier& key);
    void dllErrorChanged();
    void audioErrorChanged();
    void selectedProfileDeletedChanged();
    void inAppMessageQueueChanged();

    void showImagesLeft (const juce::var& value);
    void showQROverlay (bool show);
    void showErrorText (const juce::Identifier& key, const juce::String& text, bool withRefresh);
    void showInErrorDialog (const juce::Identifier& source, const juce::String& text);
    void showErrorsStillSet (std::initializer_list<const juce::Identifier*> keys);
    void fillInAppMessagePanel (const InAppMessage& message, int language, const juce::String& link);
    void inAppCtaClicked (const InAppMessage& message, const juce::String& link);
    void followInAppLink (const InAppMessage& message, const juce::String& link);
    void dismissInAppMessage();
    static bool opensTheInAppPage (const InAppMessage& message, const juce::String& link);
    void layOutAgain();

    juce::var readState (const juce::Identifier& key) const;
    void writeState (const juce::Identifier& key, const juce::var& value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsAccountViewCon)
};
} // namespace tessary
