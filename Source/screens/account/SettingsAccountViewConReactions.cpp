// The account screen's reactions to `appState` (the listener half of SettingsAccountViewCon).
#include "screens/account/SettingsAccountViewCon.h"

#include "commands/AppCommands.h"
#include "flows/StatusCheckFlows.h"
#include "flows/ProfileListHelpers.h"
#include "flows/WebLink.h"
#include "localisation/Localisation.h"
#include "messages/InAppMessageQueue.h"
#include "screens/account/AccountLinks.h"
#include "screens/account/HeadsetRows.h"
#include "service/ServiceReplies.h"
#include "state/AppKeys.h"
#include "state/AppState.h"
#include "state/StateLock.h"
#include "ui/links/ExternalLink.h"

namespace tessary
{
using namespace AppStateKeys;

namespace
{
// The list holds the addresses of the key constants, so building it copies no Identifier; the keys
// themselves are compared, not the addresses. An empty list gives false.
bool isOneOf (const juce::Identifier& key, std::initializer_list<const juce::Identifier*> keys)
{
    return std::any_of (keys.begin(), keys.end(), [&key] (const auto* k) { return *k == key; });
}

/** The library error's text in the current language; empty for a code without one. */
juce::String getDllErrorTextOfCode (const juce::String& code)
{
    // The code is compared as text, exactly as the state holds it: "7" finds the download error,
    // while "07" would fall through to the empty result.
    if (code == "2")
        return getLocalisedText (LocalisationKeys::RES_FAIL_CONNECTION);
    if (code == "7")
        return getLocalisedText (LocalisationKeys::RES_FAIL_HRTF_DOWNLOAD);
    if (code == "8")
        return getLocalisedText (LocalisationKeys::RES_FAIL_HRTF_SAVE);
    if (code == "9")
        return getLocalisedText (LocalisationKeys::RES_FAIL_HRTF_CORRUPT);
    // languageChanged takes the empty text as a sign to write nothing, so an error whose code is
    // not listed keeps the wording it already has instead of being blanked.
    return {};
}

// Picks the notes in three steps: the language's own, then the English ones, then a general
// localised text. With Japanese chosen, empty Japanese notes and filled English ones, the English
// notes are returned. It takes no lock itself; softwareUpdateMessageChanged calls it while holding
// the state lock, so the notes match the version and date read beside them.
juce::String getReleaseNotes (const juce::ValueTree& appState, int language)
{
    // Starting at the English key covers English itself and any language id without a case below,
    // so the pointer is never null.
    const juce::Identifier* key = &SoftwareUpdateReleaseNotesEn;
    switch (language)
    {
        case LanguageId::japanese: key = &SoftwareUpdateReleaseNotesJa; break;
        case LanguageId::spanish: key = &SoftwareUpdateReleaseNotesEs; break;
        case LanguageId::german: key = &SoftwareUpdateReleaseNotesDe; break;
        case LanguageId::french: key = &SoftwareUpdateReleaseNotesFr; break;
        default: break;
    }
    auto notes = appState[*key].toString();
    if (notes.isEmpty())
        notes = appState[SoftwareUpdateReleaseNotesEn].toString();
    if (notes.isEmpty())
        notes = getLocalisedText (LocalisationKeys::generic_release_notes);
    return notes;
}
} // namespace

// The tree that changed is not looked at: the key alone picks the reaction, which then reads its
// values afresh from the state. Because the first match ends the chain, a key that needs two
// effects must get both inside one reaction.
void SettingsAccountViewCon::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    if (key == UILanguage)
        languageChanged();
    else if (key == TEMP_ForceProfileSelectorUpdate)
    {
        // Setting the flag rebuilds the selector. Setting it back to false also lands here and
        // does nothing, so resetting the flag does not cause a second rebuild.
        if ((bool) readState (TEMP_ForceProfileSelectorUpdate))
            profileListChanged();
    }
    else if (isOneOf (key, { &ProfileArray, &CurrentHRTFID, &CurrentHRTFName }))
        profileListChanged();
    else if (key == CURR_HPEQ_ID)
        hpeqIdChanged();
    else if (key == CURR_PRESET_EQ_ID)
        presetEqIdChanged();
    else if (key == UserHRTFsLeft)
        imagesLeftChanged();
    else if (key == SoftwareUpdateMessage || key == SoftwareUpdateRequired)
        softwareUpdateMessageChanged();
    else if (key == TEMP_QRViewVisible)
        qrViewVisibleChanged();
    else if (key == TEMP_QRExitWarningVisible)
        qrExitWarningChanged();
    else if (key == TEMP_QRDialogMessageVisible)
        qrDialogMessageVisibleChanged();
    else if (key == TEMP_QRDialogMessage)
        qrDialogMessageChanged();
    else if (isOneOf (key, { &TEMP_ProfileSelectionErrorMessage, &TEMP_NoInternetErrorMessage,
                             &TEMP_UserPullErrorMessage, &TEMP_QRError }))
        errorMessageChanged (key);
    else if (key == TEMP_ErrorMessageDLL)
        dllErrorChanged();
    else if (key == TEMP_AudioErrorMessage)
        audioErrorChanged();
    else if (key == TEMP_SelectedProfileDeleted)
        selectedProfileDeletedChanged();
    else if (key == TEMP_inAppMessageQueued)
        inAppMessageQueueChanged();
}

// Brings everything that depends on the language up to date in one pass on the message thread: the
// selector, the fixed texts, the update dialogs, and then either the current error or, when there
// is none, the in-app message.
void SettingsAccountViewCon::languageChanged()
{
    onMessageThread ([this]
    {
        // When the language was chosen in this selector, its id is already the selected one and
        // JUCE sends no further change, so the choice does not come round again.
        languageSelector.setSelectedId ((int) readState (UILanguage), juce::sendNotificationAsync);
        refreshTexts();
        softwareUpdateMessageChanged();

        int status = 0, returnCode = 0;
        juce::String supportId, dllError, dllCode, pullError, noInternet, noInternetCode, selectionError;
        {
            // One lock covers the whole set, so an error text and the code or support id it is
            // rebuilt from belong together. The lock is released before the writes below, which
            // start further reactions.
            const ScopedStateLock lock;
            status = appState[TEMP_ErrorStatusCode];
            returnCode = appState[TEMP_ErrorReturnCode];
            supportId = appState[TEMP_SupportID].toString();
            dllError = appState[TEMP_ErrorMessageDLL].toString();
            dllCode = appState[TEMP_ErrorCodeDLL].toString();
            pullError = appState[TEMP_UserPullErrorMessage].toString();
            noInternet = appState[TEMP_NoInternetErrorMessage].toString();
            noInternetCode = appState[TEMP_NoInternetErrorCode].toString();
            selectionError = appState[TEMP_ProfileSelectionErrorMessage].toString();
        }

        // Only the error that shows is translated again; writing it shows the new text.
        if (dllError.isNotEmpty())
        {
            // The tests run from the library error down to the selection error, and the first text
            // found ends the search. With both a library error and a user-pull error set, just the
            // library one is rewritten; the other keeps its old wording.
            if (const auto text = getDllErrorTextOfCode (dllCode); text.isNotEmpty())
                writeState (TEMP_ErrorMessageDLL, text);
        }
        else if (pullError.isNotEmpty())
            writeState (TEMP_UserPullErrorMessage, supportId.isNotEmpty()
                                                       ? getLocalisedText (LocalisationKeys::PL_403_3, supportId)
                                                       : getLocalisedText (LocalisationKeys::PC_401_7));
        else if (noInternet.isNotEmpty())
            writeState (TEMP_NoInternetErrorMessage, getLocalisedText (LocalisationKeys::RES_FAIL_CONNECTION, noInternetCode));
        else if (selectionError.isNotEmpty())
            writeState (TEMP_ProfileSelectionErrorMessage, getSelectErrorText (appState, status, returnCode, supportId));
        else
        {
            // With none of the four errors set, the remaining ones are cleared and the in-app
            // panel is filled again, since its texts are picked by language too.
            clearErrors();
            inAppMessageQueueChanged();
        }
    });
}

// Works in two halves: the names and ids are copied under the state lock on the writer's thread,
// then the selector is rebuilt from the copy on the message thread, which needs no lock for the
// items.
void SettingsAccountViewCon::profileListChanged()
{
    std::vector<std::pair<juce::String, int>> items;
    int current = 0;
    bool hasProfiles = false;
    {
        const ScopedStateLock lock;
        // A value that is not an array leaves the selector as it is. An empty array goes on, so
        // the selector is emptied and the profile controls can be hidden.
        const auto* profiles = appState[ProfileArray].getArray();
        if (profiles == nullptr)
            return;
        // The stored index counts from 0, whereas JUCE reserves item id 0 for "nothing selected";
        // hence the + 1 here and at the selection below.
        current = appState[CurrentHRTFIndexProfiles];
        hasProfiles = hasAnyProfile (appState[ProfileArray]);
        // An entry without a name is skipped but still uses up its number, so ids always map back
        // to array positions. Names "A", "" and "B" give ids 1 and 3, and a current index of 2
        // then selects id 3, which is "B".
        for (int i = 0; i < profiles->size(); ++i)
            if (const auto name = (*profiles)[i]["name"].toString(); name.isNotEmpty())
                items.emplace_back (name, i + 1);
    }

    onMessageThread ([this, items = std::move (items), current, hasProfiles]
    {
        // The clearing's notification reaches the profile road, which finds the current profile and stops.
        currentProfileSelector.clear (juce::sendNotificationAsync);
        for (const auto& [name, id] : items)
            currentProfileSelector.addItem (name, id);
        // Selected silently, because this mirrors the state and is not a choice by the user. An
        // index whose entry was skipped finds no item and leaves the selector's text empty.
        currentProfileSelector.setSelectedId (current + 1, juce::dontSendNotification);

        // A list that arrives after the screen's own check shows or hides the profile controls with it; asking
        // for a first profile stays with that check.
        if (isVisible() && hasProfiles == hasNoProfiles)
        {
            // The two flags have opposite meanings, so equal values mean that the screen is out of
            // step with the list. Both true: profiles arrived while the controls were hidden. Both
            // false: the list became empty while they showed. Otherwise the layout is left alone.
            showProfileControls (hasProfiles);
            refreshTexts();
            layOutAgain();
        }
    });
}

void SettingsAccountViewCon::hpeqIdChanged()
{
    // An id without a row among the headsets becomes index -1, which selects nothing, so the
    // selector does not go on showing the previous headset.
    const auto row = rowOfHeadsetId ((int) readState (CURR_HPEQ_ID));
    onMessageThread ([this, row] { currentHpeqSelector.setSelectedItemIndex (row.value_or (-1)); });
}

void SettingsAccountViewCon::presetEqIdChanged()
{
    const int presetId = readState (CURR_PRESET_EQ_ID);
    // Preset ids start at 0 and item ids at 1, so preset 0 is item 1. The silent selection keeps
    // this from being handled as a new choice, which would store the id again.
    onMessageThread ([this, presetId] { currentPresetEqSelector.setSelectedId (presetId + 1, juce::dontSendNotification); });
}

void SettingsAccountViewCon::imagesLeftChanged()
{
    const auto value = readState (UserHRTFsLeft);
    // Always posted, even from the message thread, so the write that caused it returns before the
    // layout runs. The value travels with the call, and the safe pointer drops the call when the
    // screen has gone.
    juce::MessageManager::callAsync ([safeThis = self, value]
    {
        if (safeThis != nullptr)
            safeThis->showImagesLeft (value);
    });
}

void SettingsAccountViewCon::showImagesLeft (const juce::var& value)
{
    imagesLeftInfoLabel.setText (value.toString(), juce::dontSendNotification);
    // An unset value converts to 0, so the label is blank and the button is disabled until a count
    // arrives. The half opacity makes the disabled state visible.
    const bool canMakeMore = (int) value > 0;
    retakeButton.setEnabled (canMakeMore);
    retakeButton.setAlpha (canMakeMore ? 1.0f : 0.5f);
    layOutAgain();
}

// Ends in one of three states: no message hides both dialogs, an optional update shows the banner,
// and a required one replaces the banner with the forced dialog over the haze. It runs for either
// update key and again on a language change, so it sets every part anew instead of relying on what
// was shown before.
void SettingsAccountViewCon::softwareUpdateMessageChanged()
{
    juce::String message, version, releaseDate, notes;
    bool requiredFlag = false;
    {
        const ScopedStateLock lock;
        message = appState[SoftwareUpdateMessage].toString();
        requiredFlag = appState[SoftwareUpdateRequired];
        version = appState[SoftwareUpdateVersionNumber].toString();
        releaseDate = appState[SoftwareUpdateReleaseDate].toString();
        notes = getReleaseNotes (appState, appState.getProperty (UILanguage, LanguageId::english));
    }
    const bool hasMessage = message.isNotEmpty();
    // The required flag has no effect without a message. With one, either the flag or a library
    // version out of step forces the update; the version test is skipped when the flag already
    // decides, and it runs after the state lock is released.
    const bool required = hasMessage && (requiredFlag || isLibraryVersionOutOfSync());

    onMessageThread ([this, hasMessage, required, version, releaseDate, notes]
    {
        softwareUpdateDialog.setVisible (hasMessage);

        if (required)
        {
            // The haze is shared with the QR window, which uses 0.6, so the opacity is set before
            // each showing. The order of the toFront calls matters: the haze is raised first and
            // the forced dialog after it, so the dialog stays usable.
            hazeOverlay.opacity = 0.8f;
            hazeOverlay.setVisible (true);
            hazeOverlay.toFront (false);
            softwareUpdateDialog.setVisible (false);
            forcedUpdateDialog.setVisible (true);
            forcedUpdateDialog.toFront (true);
            // The window's own buttons stay above the haze.
            closeWindowButton.toFront (false);
            minimizeWindowButton.toFront (false);
        }
        else
        {
            hazeOverlay.setVisible (false);
            forcedUpdateDialog.setVisible (false);
        }

        if (hasMessage)
        {
            const auto title = getLocalisedText (LocalisationKeys::release_notes_txt);
            // Version "1.2" gives the label "v1.2" and a title that starts with "v1.2 "; an empty
            // version gives an empty label and the bare title, with no stray "v".
            softwareUpdateDialog.versionLabel.setText (version.isNotEmpty() ? "v" + version : juce::String(),
                                                      juce::dontSendNotification);
            releaseNotesDialog.setTitleText (version.isNotEmpty() ? "v" + version + " " + title : title);
            releaseNotesDialog.subTitleTextEditor.setText (releaseDate, false);
            releaseNotesDialog.setMessageText (notes);
            softwareUpdateDialog.resized();
            softwareUpdateDialog.repaint();
        }

        layOutAgain();
    });
}

void SettingsAccountViewCon::qrViewVisibleChanged()
{
    // The request counts only while the screen shows; if it is hidden, the call takes the closing
    // path instead. Visibility is read from the atomic flag because this may run on a worker,
    // where the component itself must not be asked.
    const bool show = (bool) readState (TEMP_QRViewVisible) && isScreenVisible();
    juce::MessageManager::callAsync ([safeThis = self, show]
    {
        if (safeThis != nullptr)
            safeThis->showQROverlay (show);
    });
}

void SettingsAccountViewCon::showQROverlay (bool show)
{
    qrWindowShown = show;

    if (show)
    {
        // Each toFront puts its component above those raised before, so the haze ends up under the
        // QR window and the error dialog on top of it. Moving the haze further down this list
        // would cover the window it is meant to set off.
        hazeOverlay.opacity = 0.6f;
        hazeOverlay.toFront (true);
        hazeOverlay.setVisible (true);
        if ((bool) readState (TEMP_QRDialogMessageVisible))
            qrMessageDialog.toFront (true);
        qrSubmissionComponent.toFront (true);
        qrSubmissionComponent.setVisible (true);
        errorDialog.toFront (true);
        inAppMessageComponent.setVisible (false);
    }
    else
    {
        hazeOverlay.setVisible (false);
        qrSubmissionComponent.setVisible (false);
        // Opening the window hid the in-app panel. Instead of simply showing it again, the queue
        // is consulted afresh, so a message that has gone in the meantime does not come back.
        inAppMessageQueueChanged();
    }

    layOutAgain();
}

void SettingsAccountViewCon::qrExitWarningChanged()
{
    // The flag is read at the time of the write and carried along, so quick changes are replayed
    // in the order they were posted and the last one decides.
    const bool show = readState (TEMP_QRExitWarningVisible);
    juce::MessageManager::callAsync ([safeThis = self, show]
    {
        if (safeThis == nullptr)
            return;
        safeThis->exitWarningDialog.setVisible (show);
        if (show)
            safeThis->exitWarningDialog.toFront (true);
    });
}

void SettingsAccountViewCon::qrDialogMessageVisibleChanged()
{
    const bool show = readState (TEMP_QRDialogMessageVisible);
    juce::MessageManager::callAsync ([safeThis = self, show]
    {
        if (safeThis == nullptr)
            return;
        safeThis->qrMessageDialog.setVisible (show);
        if (show)
            safeThis->qrMessageDialog.toFront (true);
    });
}

void SettingsAccountViewCon::qrDialogMessageChanged()
{
    // The text is read when the call runs, so a burst of changes shows the last one.
    juce::MessageManager::callAsync ([safeThis = self]
    {
        if (safeThis != nullptr)
            safeThis->qrMessageDialog.setMessageText (safeThis->readState (TEMP_QRDialogMessage).toString());
    });
}

void SettingsAccountViewCon::errorMessageChanged (const juce::Identifier& key)
{
    const auto text = readState (key).toString();
    // The dialog with the refresh link is used for a selection error whose flag asks for it. The
    // other three keys always get the plain dialog, even while that flag is set.
    const bool withRefresh = key == TEMP_ProfileSelectionErrorMessage
                             && (bool) readState (TEMP_ShowProfileUpdateErrorButton);
    onMessageThread ([this, key, text, withRefresh] { showErrorText (key, text, withRefresh); });
}

void SettingsAccountViewCon::showErrorText (const juce::Identifier& key, const juce::String& text, bool withRefresh)
{
    // An empty text and a hidden screen are treated alike: nothing is raised. The text stays in
    // the state, so it can be shown later.
    if (text.isNotEmpty() && isVisible())
    {
        // An error ends the wait that these animations stand for, so they must not go on turning
        // beside it.
        refreshAnimation.setVisible (false);
        profileAnimation.setVisible (false);

        if (! withRefresh)
        {
            showInErrorDialog (key, text);
        }
        else
        {
            errorRefreshDialog.linkButton.onClick = [this] { refreshClicked(); };
            errorRefreshDialog.setLinkButtonText (getLocalisedText (LocalisationKeys::refresh_txt));
            // The dialog is hidden while its text and inner layout change and shown as the last
            // step, so a half-updated state is not drawn.
            errorRefreshDialog.setVisible (false);
            errorRefreshDialog.toFront (false);
            errorRefreshDialog.setMessageText (text);
            errorRefreshDialog.resized();
            errorRefreshDialog.repaint();
            errorRefreshDialog.setVisible (true);
        }
    }
    else
    {
        errorDialog.setVisible (false);
    }

    layOutAgain();
}

// Shares errorDialog with the service errors. A library error takes the dialog over, and when it
// is cleared the dialog is given back to whichever of the others is still set.
void SettingsAccountViewCon::dllErrorChanged()
{
    const auto text = readState (TEMP_ErrorMessageDLL).toString();
    onMessageThread ([this, text]
    {
        if (text.isNotEmpty() && isVisible())
        {
            refreshAnimation.setVisible (false);
            profileAnimation.setVisible (false);
            showInErrorDialog (TEMP_ErrorMessageDLL, text);
        }
        else
        {
            errorDialog.setVisible (false);
            // This reaction's own key must stay out of the list: with the screen hidden and the
            // text still set, this branch would run the reaction, which would come back to this
            // branch without end.
            showErrorsStillSet ({ &TEMP_ProfileSelectionErrorMessage, &TEMP_NoInternetErrorMessage,
                                  &TEMP_UserPullErrorMessage });
        }
        layOutAgain();
    });
}

void SettingsAccountViewCon::showInErrorDialog (const juce::Identifier& source, const juce::String& text)
{
    // Recorded together with the text, so selectedProfileDeletedChanged can tell whether the
    // dialog holds its warning. Hiding the dialog does not reset it: it names the last text given,
    // not what is on the screen now.
    errorDialogSource = source;
    errorDialog.toFront (false);
    errorDialog.setMessageText (text);
    errorDialog.setVisible (true);
}

// Runs the reactions in list order, and each plain error replaces the one before, so the last key
// that holds a text wins. With both the no-internet and the user-pull error set, the dialog ends
// up with the user-pull text.
void SettingsAccountViewCon::showErrorsStillSet (std::initializer_list<const juce::Identifier*> keys)
{
    // Only keys that still hold a text run their reaction: an empty one would hide what an earlier one showed.
    for (const auto* key : keys)
    {
        if (readState (*key).toString().isEmpty())
            continue;
        // The library error has its own reaction, because clearing it must bring the others back,
        // which errorMessageChanged does not do.
        if (*key == TEMP_ErrorMessageDLL)
            dllErrorChanged();
        else
            errorMessageChanged (*key);
    }
}

void SettingsAccountViewCon::audioErrorChanged()
{
    const auto value = readState (TEMP_AudioErrorMessage).toString();
    onMessageThread ([this, value]
    {
        if (value.isNotEmpty() && isVisible())
        {
            // The value only switches the warning on; its text and link are the screen's own.
            refreshAnimation.setVisible (false);
            profileAnimation.setVisible (false);
            // The audio warning takes the place of the error dialog. The error keys keep their
            // texts, which lets the other branch bring the dialog back when the warning ends.
            errorDialog.setVisible (false);
            audioWarningDialog.setMessageText (getLocalisedText (LocalisationKeys::no_audio_error_txt));
            audioWarningDialog.setLinkButton (appState, getLocalisedText (LocalisationKeys::more_info_txt) + " >>",
                                              readState (HelpNoAudioLink).toString(), false, linkOpening());
            audioWarningDialog.resized();
            audioWarningDialog.toFront (false);
            audioWarningDialog.setVisible (true);
        }
        else
        {
            audioWarningDialog.setVisible (false);
            // The library error stands last, so it is the one shown if several are set. Its
            // reaction calls this branch's reaction in no case, so the two cannot loop.
            showErrorsStillSet ({ &TEMP_ProfileSelectionErrorMessage, &TEMP_NoInternetErrorMessage,
                                  &TEMP_UserPullErrorMessage, &TEMP_ErrorMessageDLL });
        }
        layOutAgain();
    });
}

void SettingsAccountViewCon::selectedProfileDeletedChanged()
{
    const bool deleted = readState (TEMP_SelectedProfileDeleted);
    const auto name = readState (CurrentHRTFName).toString();

    // Must come before the warning is posted: the reaction to an emptied error key hides
    // errorDialog, so clearing afterwards would take the new warning down with the old errors.
    if (deleted)
        clearErrors();

    onMessageThread ([this, deleted, name]
    {
        if (deleted)
        {
            showInErrorDialog (TEMP_SelectedProfileDeleted,
                               getLocalisedText (LocalisationKeys::selected_profile_changed_warning_txt, name));
        }
        else if (errorDialogSource == TEMP_SelectedProfileDeleted)
        {
            // Only the warning goes, whatever name it gave: the refresh asks this after its checks, whose
            // errors must stay.
            errorDialog.setVisible (false);
        }
        layOutAgain();
    });
}

// Fills the in-app panel from the top of the queue, or hides it when there is nothing to show.
// Besides the queue's own key, a language change and the closing of the QR window call it, so it
// must give the right result however often it runs.
void SettingsAccountViewCon::inAppMessageQueueChanged()
{
    auto& queue = InAppMessageQueue::getInstance();
    std::optional<InAppMessage> message;
    int language = LanguageId::english;
    {
        // The message is copied under the lock, so the rest can work without it even if the queue
        // changes meanwhile.
        const ScopedStateLock lock;
        // The count may be older than the store: an empty store hides the panel.
        if ((int) appState[TEMP_inAppMessageQueued] > 0 && queue.size() > 0)
            message = queue.top();
        language = appState.getProperty (UILanguage, LanguageId::english);
    }

    juce::String link;
    if (message.has_value())
    {
        // The address is used as it came unless the message asks for user details; then
        // buildWebLink extends it and adds the discount code. The finished link is passed on, so
        // the button and the engine prepared for it agree on one address.
        link = message->href;
        if (message->addUserInfo)
            link = buildWebLink (link, appState, { { "discount", message->discountCode } });
    }

    onMessageThread ([this, message, language, link]
    {
        // Hidden first, so a missing message needs no step of its own here except letting go of
        // the engine started for the previous one.
        inAppMessageComponent.setVisible (false);
        if (message.has_value())
            fillInAppMessagePanel (*message, language, link);
        else
            preparedPage = nullptr;
        refreshTexts();
        layOutAgain();
    });
}

void SettingsAccountViewCon::fillInAppMessagePanel (const InAppMessage& message, int language, const juce::String& link)
{
    auto& panel = inAppMessageComponent;
    panel.setName (message.messageName);
    panel.setPromoCodeText (message.discountCode);
    panel.setTopText (message.getHeaderTopText (language));
    panel.setBottomText (message.getHeaderBottomText (language));
    panel.setCtaText (message.getCtaText (language));
    panel.setDismissText (message.getDismissText (language));

    // The handler owns copies of the message and the link, so a click acts on what the panel was
    // filled with, even if the queue has moved on.
    panel.ctaButton.onClick = [this, message, link] { inAppCtaClicked (message, link); };
    panel.dismissButton.onClick = [this]
    {
        // Posted so that the click handler has returned before the message is dismissed. A
        // dismissal can lead to a new filling, which assigns onClick and would destroy the handler
        // while it runs.
        juce::MessageManager::callAsync ([safeThis = self]
        {
            if (safeThis != nullptr)
                safeThis->dismissInAppMessage();
        });
    };

    // The same action keeps its engine across a new filling of the panel.
    if (! opensTheInAppPage (message, link))
        preparedPage = nullptr;
    else if (preparedPage == nullptr)
        preparedPage = webView.prepareFor (panel.ctaButton);

    updateInAppMessagePanel();
    panel.resized();
    panel.repaint();
    panel.setVisible (true);
}

void SettingsAccountViewCon::inAppCtaClicked (const InAppMessage& message, const juce::String& link)
{
    // Posted for the same reason as the dismissal: following the link can change the view or the
    // panel, and the button's handler should be finished by then.
    juce::MessageManager::callAsync ([safeThis = self, message, link]
    {
        if (safeThis != nullptr)
            safeThis->followInAppLink (message, link);
    });
}

void SettingsAccountViewCon::followInAppLink (const InAppMessage& message, const juce::String& link)
{
    switch (getInAppLinkTarget (link))
    {
        case InAppLinkTarget::qrWindow: writeState (TEMP_QRViewVisible, true); break;
        case InAppLinkTarget::accountScreen: setViewState (appState, ViewId::account); break;
        case InAppLinkTarget::manageProfiles: setViewState (appState, ViewId::manageProfiles); break;
        case InAppLinkTarget::confirmation: setViewState (appState, ViewId::confirmation); break;
        case InAppLinkTarget::webPage:
            if (opensTheInAppPage (message, link))
            {
                // The address is stored before the view changes, so it is already in place when
                // the reactions to the new view run.
                writeState (TEMP_webViewUrl, link);
                setViewState (appState, ViewId::webPage);
            }
            else
            {
                // Reached when the message does not ask for the in-app page, when the link is no
                // web address or when the browser component is unavailable.
                openLink (link);
            }
            break;
    }

    // Runs after the switch for every target, so whatever following the link wrote to the state
    // comes before the save.
    invokeCommand (AppCommandId::SaveLocalUserData);
}

// Asked twice, once when the panel is filled, to decide whether to start an engine, and once on
// the click, to decide where to go. Keeping one test for both stops an engine from being prepared
// for a link that then opens elsewhere.
bool SettingsAccountViewCon::opensTheInAppPage (const InAppMessage& message, const juce::String& link)
{
    // Only web addresses leave the application; anything else from the service is ignored.
    return message.webview && getInAppLinkTarget (link) == InAppLinkTarget::webPage && isWebAddress (link)
           && WebView2Component::isBrowserAvailable();
}

void SettingsAccountViewCon::dismissInAppMessage()
{
    // Hidden before the queue is touched: if removing the top message brings up the next one,
    // hiding afterwards would take that one away.
    inAppMessageComponent.setVisible (false);
    InAppMessageQueue::getInstance().dismissTop (appState);
}

void SettingsAccountViewCon::layOutAgain()
{
    // Called directly because JUCE runs resized by itself only when the size changes, while here
    // texts or visibility changed. The call is virtual, so the skin's own layout runs.
    resized();
    repaint();
}
} // namespace tessary
