// The account screen's reactions: each key written from a worker thread, as the service flows, the library's
// error check and the game-audio monitor write them, and what the screen then shows.
#include "AccountScreenSupport.h"

#include "screens/account/HeadsetRows.h"

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;
using namespace tessary::AppStateKeys;

namespace
{
using AccountReactions = AccountScreenTest;

// Writes state keys from a worker thread and checks which dialog, banner, panel or selector value
// the screen then shows. writeFromWorker joins its thread and runs the message loop before it
// returns, so the checks can follow directly. Plain writeState calls mostly prepare keys which the
// next worker write makes the screen read, so their order matters. Several errors share one
// dialog, and many tests are about which text wins and what comes back when a key is emptied. The
// helper here gives a translated text in capitals, as the headline shows it.
juce::String upper (const char* key) { return toUpperCaseWithAccents (getLocalisedText (key)); }

TEST_F (AccountReactions, ErrorTextsShowInTheErrorDialogAndHideWhenEmptied)
{
    makeScreen();
    // These four keys share one dialog. Each is emptied before the next is written, so that each
    // starts from a hidden dialog and its own write is what brings it up.
    for (const auto* key : { &TEMP_NoInternetErrorMessage, &TEMP_UserPullErrorMessage, &TEMP_QRError,
                             &TEMP_ProfileSelectionErrorMessage })
    {
        writeFromWorker (*key, "Something failed: " + key->toString());
        EXPECT_TRUE (screen->errorDialog.isVisible()) << key->toString();
        EXPECT_EQ (screen->errorDialog.messageTextEditor.getText(), "Something failed: " + key->toString());

        writeFromWorker (*key, juce::String());
        EXPECT_FALSE (screen->errorDialog.isVisible()) << key->toString();
    }
}

TEST_F (AccountReactions, ARefusalThatOffersARefreshShowsTheRefreshDialog)
{
    makeScreen();
    // The flag goes in before the message, so it is already set when the message arrives and the
    // screen has to pick a dialog.
    writeFromWorker (TEMP_ShowProfileUpdateErrorButton, true);
    writeFromWorker (TEMP_ProfileSelectionErrorMessage, "Refused");

    EXPECT_TRUE (screen->errorRefreshDialog.isVisible());
    EXPECT_FALSE (screen->errorDialog.isVisible());
    EXPECT_EQ (screen->errorRefreshDialog.messageTextEditor.getText(), "Refused");
    EXPECT_EQ (screen->errorRefreshDialog.linkButton.getButtonText(), getLocalisedText ("refresh_txt"));
    // The handler is checked for presence and not run, so this test starts no refresh.
    EXPECT_NE (screen->errorRefreshDialog.linkButton.onClick, nullptr);
}

TEST_F (AccountReactions, AnErrorWrittenWhileHiddenShowsNothingThenOrLater)
{
    makeScreen (false);
    writeFromWorker (TEMP_NoInternetErrorMessage, "offline");
    writeFromWorker (TEMP_ErrorMessageDLL, "library error");
    writeFromWorker (TEMP_AudioErrorMessage, "no audio");
    EXPECT_FALSE (screen->errorDialog.isVisible());
    EXPECT_FALSE (screen->audioWarningDialog.isVisible());

    // Showing the screen checks the connection error again (it may still hold), not the others.
    screen->setVisible (true);
    settle();
    EXPECT_FALSE (screen->audioWarningDialog.isVisible());
    // The connection check may put a text of its own in the dialog. The test therefore rules out
    // the library text and does not ask for a hidden dialog.
    EXPECT_NE (screen->errorDialog.messageTextEditor.getText(), "library error");
}

TEST_F (AccountReactions, HidingTheScreenClearsTheErrorKeysAndDialogs)
{
    makeScreen();
    writeFromWorker (TEMP_NoInternetErrorMessage, "offline");
    // Shown by hand, as no refresh runs in this test; hiding the screen has to take the animation
    // down as well.
    screen->refreshAnimation.setVisible (true);
    ASSERT_TRUE (screen->errorDialog.isVisible());

    screen->setVisible (false);
    settle();
    // Hidden dialogs are not enough: the keys themselves must be empty, since a text left in one
    // of them could bring its error back the next time the screen looks at it.
    for (const auto* key : { &TEMP_ProfileSelectionErrorMessage, &TEMP_UserPullErrorMessage, &TEMP_NoInternetErrorMessage,
                             &TEMP_ErrorMessageDLL, &TEMP_AudioErrorMessage })
        EXPECT_EQ (read (*key).toString(), "") << key->toString();
    EXPECT_FALSE (screen->errorDialog.isVisible());
    EXPECT_FALSE (screen->refreshAnimation.isVisible());
}

TEST_F (AccountReactions, ClearingTheLibraryErrorBringsBackAnErrorStillSet)
{
    makeScreen();
    writeFromWorker (TEMP_NoInternetErrorMessage, "offline");
    writeFromWorker (TEMP_ErrorMessageDLL, "library error");
    // Both keys hold a text now, and the library error, written last, has the dialog.
    EXPECT_EQ (screen->errorDialog.messageTextEditor.getText(), "library error");

    // The connection key is not written again here. Emptying the library key has to make the
    // screen look at the other errors, so the text goes from "library error" back to "offline".
    writeFromWorker (TEMP_ErrorMessageDLL, juce::String());
    EXPECT_TRUE (screen->errorDialog.isVisible());
    EXPECT_EQ (screen->errorDialog.messageTextEditor.getText(), "offline");
}

TEST_F (AccountReactions, NoAudioWarningHasItsLinkAndClearingItBringsBackTheLibraryError)
{
    makeScreen();
    writeFromWorker (TEMP_ErrorMessageDLL, "library error");
    // The value acts as a mere signal: the dialog shows the localised no_audio_error_txt, and the
    // word "anything" must not turn up in it.
    writeFromWorker (TEMP_AudioErrorMessage, "anything");

    EXPECT_TRUE (screen->audioWarningDialog.isVisible());
    EXPECT_FALSE (screen->errorDialog.isVisible());
    EXPECT_EQ (screen->audioWarningDialog.messageTextEditor.getText(), getLocalisedText ("no_audio_error_txt"));
    EXPECT_EQ (screen->audioWarningDialog.linkButton.getButtonText(), "More Info >>");

    // The library key has kept its text while the audio warning was up, so emptying the audio key
    // has to swap the two dialogs back without another write of the library error.
    writeFromWorker (TEMP_AudioErrorMessage, juce::String());
    EXPECT_FALSE (screen->audioWarningDialog.isVisible());
    EXPECT_TRUE (screen->errorDialog.isVisible());
    EXPECT_EQ (screen->errorDialog.messageTextEditor.getText(), "library error");
}

TEST_F (AccountReactions, DeletedProfileWarningNamesTheNewProfile)
{
    makeScreen();
    // The name has to be in the state before the flag is raised, since the warning is built with
    // it.
    writeState (appState, CurrentHRTFName, "Studio");
    writeFromWorker (TEMP_SelectedProfileDeleted, true);
    EXPECT_TRUE (screen->errorDialog.isVisible());
    EXPECT_EQ (screen->errorDialog.messageTextEditor.getText(),
               getLocalisedText ("selected_profile_changed_warning_txt", "Studio"));
    EXPECT_TRUE (screen->errorDialog.messageTextEditor.getText().contains ("Studio"));

    writeFromWorker (TEMP_SelectedProfileDeleted, false);
    EXPECT_FALSE (screen->errorDialog.isVisible());

    // No profile deleted leaves another error where it is.
    writeFromWorker (TEMP_NoInternetErrorMessage, "offline");
    // The warning takes the dialog from "offline" and "offline again" takes it back, so lowering
    // the flag must leave the dialog alone. The second text differs from the first because the key
    // still holds "offline", and a ValueTree does not report a property set to the value it
    // already has.
    writeFromWorker (TEMP_SelectedProfileDeleted, true);
    writeFromWorker (TEMP_NoInternetErrorMessage, "offline again");
    writeFromWorker (TEMP_SelectedProfileDeleted, false);
    EXPECT_TRUE (screen->errorDialog.isVisible());
    EXPECT_EQ (screen->errorDialog.messageTextEditor.getText(), "offline again");
}

TEST_F (AccountReactions, TheProfileRemovedWarningShowsAndGoesInEveryLanguageWhateverTheNamesScript)
{
    // The bytes are spelled out so that the name does not depend on the encoding the compiler
    // assumes for the source. A digit or a letter from a to f straight after an escape would be
    // read as part of it, which matters when a name is changed.
    const juce::String latinName = juce::CharPointer_UTF8 ("H\xc3\xa9l\xc3\xa8ne \xc3\x89tude-M\xc3\xbcller"); // Hélène Étude-Müller
    const juce::String japaneseName = juce::CharPointer_UTF8 ("\xe3\x82\xb9\xe3\x82\xbf\xe3\x82\xb8\xe3\x82\xaa\xe3\x81\xae"
                                                              "\xe3\x83\x97\xe3\x83\xad\xe3\x83\x95\xe3\x82\xa3\xe3\x83\xbc\xe3\x83\xab"); // スタジオのプロフィール
    // Five languages by two names make ten rounds, each with a new screen on the same appState.
    // Whatever a round leaves in the state is still there in the next one.
    for (const int language : { LanguageId::english, LanguageId::japanese, LanguageId::spanish, LanguageId::german,
                                LanguageId::french })
    {
        for (const auto& name : { latinName, japaneseName })
        {
            SCOPED_TRACE (juce::String (language) + " " + name);
            setLanguage (language);
            remakeScreen();
            const auto warning = [] (const juce::String& profile)
            { return getLocalisedText ("selected_profile_changed_warning_txt", profile); };

            // Shown whole, then gone when the next reply finds the selected profile.
            writeState (appState, CurrentHRTFName, name);
            writeFromWorker (TEMP_SelectedProfileDeleted, true);
            EXPECT_TRUE (screen->errorDialog.isVisible());
            // The held text is the message as it was set, while getText can contain breaks added
            // by layout. Both are compared, so the test sees a wrong message as well as a message
            // that lost characters when it was cut into lines.
            EXPECT_EQ (screen->errorDialog.messageTextEditor.getHeldText(), warning (name));
            EXPECT_EQ (withoutLayoutBreaks (screen->errorDialog.messageTextEditor), warning (name));
            if (language == LanguageId::japanese && name == japaneseName)
            {
                // One run without spaces, longer than the dialog is wide.
                EXPECT_NE (screen->errorDialog.messageTextEditor.getText(), warning (name)) << "cut into lines";
            }
            writeFromWorker (TEMP_SelectedProfileDeleted, false);
            EXPECT_FALSE (screen->errorDialog.isVisible());

            // Gone too when the profile now selected has another name than the one the warning gave.
            writeFromWorker (TEMP_SelectedProfileDeleted, true);
            // The name changes while the warning is up. A screen that recognised its warning by
            // building the text again from the current name would look for the one with "Other",
            // fail to find it and leave the old warning standing.
            writeState (appState, CurrentHRTFName, "Other");
            writeFromWorker (TEMP_SelectedProfileDeleted, false);
            EXPECT_FALSE (screen->errorDialog.isVisible());

            // An error shown after the warning stays.
            writeState (appState, CurrentHRTFName, name);
            writeFromWorker (TEMP_SelectedProfileDeleted, true);
            const auto offline = getLocalisedText ("RES_FAIL_CONNECTION", "CON");
            // The connection error replaces the warning in the same dialog. Lowering the flag
            // afterwards may take down the warning, but not a text that has come since.
            writeFromWorker (TEMP_NoInternetErrorMessage, offline);
            writeFromWorker (TEMP_SelectedProfileDeleted, false);
            EXPECT_TRUE (screen->errorDialog.isVisible());
            EXPECT_EQ (screen->errorDialog.messageTextEditor.getHeldText(), offline);
            // Emptied for the next round: remakeScreen gives a new screen, but the key would keep
            // its text in appState.
            writeFromWorker (TEMP_NoInternetErrorMessage, juce::String());
        }
    }
}

TEST_F (AccountReactions, LanguageChangeTranslatesTheErrorShownAndTheTexts)
{
    makeScreen();
    // The code is kept beside the message because the message key holds a finished English text.
    // The code lets the same error be built again in another language with its support id intact.
    writeState (appState, TEMP_NoInternetErrorCode, "5002");
    writeFromWorker (TEMP_NoInternetErrorMessage, getLocalisedText ("RES_FAIL_CONNECTION", "5002"));

    // The translation is installed before the language key is written, because the screen fetches
    // its texts in reaction to that key. The expected values below come from the installed
    // translation too.
    installTranslation (LanguageId::japanese);
    writeFromWorker (UILanguage, LanguageId::japanese);
    // A Japanese text shows cut into lines where its lines may break.
    EXPECT_EQ (screen->errorDialog.messageTextEditor.getHeldText(), getLocalisedText ("RES_FAIL_CONNECTION", "5002"));
    EXPECT_EQ (withoutLayoutBreaks (screen->errorDialog.messageTextEditor), getLocalisedText ("RES_FAIL_CONNECTION", "5002"));
    EXPECT_EQ (screen->headlineLabel.getText(), upper ("account_detail_txt"));
    // Without this check, a missing translation would pass: both sides of the comparison above
    // would then be the same English text.
    EXPECT_NE (screen->headlineLabel.getText(), "ACCOUNT DETAILS");
}

TEST_F (AccountReactions, LanguageRoundTripKeepsTheSupportIdOfTheNoConnectionText)
{
    // Each writer of the no-connection text: the connection probe writes no code, the HRTF fetch its own.
    for (const juce::String code : { "", "5002" })
    {
        SCOPED_TRACE (code);
        setLanguage (LanguageId::english);
        // In the second round the new screen is built before the assignment destroys the old one,
        // so for a moment both exist on the same appState.
        makeScreen();
        writeState (appState, TEMP_NoInternetErrorCode, code);
        writeFromWorker (TEMP_NoInternetErrorMessage, getLocalisedText ("RES_FAIL_CONNECTION", code));

        // Two changes in a row, to German and back, so a code lost while the first text was built
        // would show up in the second.
        for (const auto language : { LanguageId::german, LanguageId::english })
        {
            installTranslation (language);
            writeFromWorker (UILanguage, language);
            const auto shown = screen->errorDialog.messageTextEditor.getText();
            EXPECT_EQ (shown, getLocalisedText ("RES_FAIL_CONNECTION", code)) << language;
            // Cuts from RESCON to the next space and then drops a closing full stop. With the code
            // 5002 this leaves RESCON5002, and with an empty code plain RESCON, so a wrong or
            // leftover code is caught in either case.
            const auto supportId = shown.fromFirstOccurrenceOf ("RESCON", true, false).upToFirstOccurrenceOf (" ", false, false);
            EXPECT_EQ (supportId.trimCharactersAtEnd ("."), "RESCON" + code) << shown;
        }
    }
}

TEST_F (AccountReactions, LanguageChangeWithoutErrorsClearsAndRefillsThePanel)
{
    makeScreen();
    // The parsed message is a temporary that lives until the end of this statement, so the object
    // pointer is valid for the length of the call and must not be kept by the test.
    InAppMessageQueue::getInstance().addFromJson (appState, makeInAppMessageJson ("m1", 1, "https://shop.example/").getDynamicObject());
    writeFromWorker (TEMP_inAppMessageQueued, 1);
    ASSERT_EQ (screen->inAppMessageComponent.ctaButton.getButtonText(), "Shop now");

    installTranslation (LanguageId::japanese);
    writeFromWorker (UILanguage, LanguageId::japanese);
    EXPECT_TRUE (screen->inAppMessageComponent.isVisible());
    // These bytes are the UTF-8 form of the message's CTA_text_ja, so the panel was filled again
    // from the queued message and did not keep its English button.
    EXPECT_EQ (screen->inAppMessageComponent.ctaButton.getButtonText(), juce::String (juce::CharPointer_UTF8 ("\xe8\xb3\xbc\xe5\x85\xa5")));
}

TEST_F (AccountReactions, ProfileListFillsTheSelectorAndSelectsTheCurrentProfile)
{
    makeScreen();
    auto profiles = makeProfiles (3);
    profiles[1].getDynamicObject()->setProperty ("name", "");
    // The index is written before the list, because filling the selector also selects the current
    // profile. Index 2 becomes item id 3.
    writeState (appState, CurrentHRTFIndexProfiles, 2);
    writeFromWorker (ProfileArray, profiles);

    auto& selector = screen->currentProfileSelector;
    EXPECT_EQ (selector.getNumItems(), 2);
    EXPECT_EQ (selector.getItemId (0), 1);
    EXPECT_EQ (selector.getItemId (1), 3); // the unnamed profile gets no item; the others keep their ids
    EXPECT_EQ (selector.getSelectedId(), 3);

    writeState (appState, CurrentHRTFIndexProfiles, 0);
    // False must not touch the selection: the index is already 0, yet the selector stays on id 3.
    // Writing true then moves it to 0 + 1 = 1.
    writeFromWorker (TEMP_ForceProfileSelectorUpdate, false);
    EXPECT_EQ (selector.getSelectedId(), 3);
    writeFromWorker (TEMP_ForceProfileSelectorUpdate, true);
    EXPECT_EQ (selector.getSelectedId(), 1);

    // A value that is no array must not empty the selector; the two named items from the last list
    // stay.
    writeFromWorker (ProfileArray, "not a list");
    EXPECT_EQ (selector.getNumItems(), 2);
}

TEST_F (AccountReactions, EqIdsSelectTheirRows)
{
    makeScreen();
    writeFromWorker (CURR_HPEQ_ID, 129);
    const auto row = rowOfHeadsetId (129);
    ASSERT_TRUE (row.has_value());
    // The state holds a headset id and the selector a row plus one. The one is added because a
    // ComboBox keeps item id 0 for "nothing selected", so row 0 could not be chosen otherwise.
    EXPECT_EQ (screen->currentHpeqSelector.getSelectedId(), *row + 1);
    EXPECT_EQ (screen->currentHpeqSelector.getText(), "K240 Studio");

    // No row is expected for 999, so the selection is cleared, which a ComboBox reports as id 0.
    writeFromWorker (CURR_HPEQ_ID, 999);
    EXPECT_EQ (screen->currentHpeqSelector.getSelectedId(), 0);

    // Presets need no table lookup: id 2 is simply item 2 + 1 = 3.
    writeFromWorker (CURR_PRESET_EQ_ID, 2);
    EXPECT_EQ (screen->currentPresetEqSelector.getSelectedId(), 3);
}

TEST_F (AccountReactions, ProfilesLeftEnableOrDimTheNewProfileButton)
{
    makeScreen();
    struct Case
    {
        int left;
        bool enabled;
        float alpha;
    };
    // Zero and one are the two sides of the limit. A negative count is shown as it is, but
    // disables and dims the button just as zero does.
    for (const auto& c : { Case { 0, false, 0.5f }, Case { -1, false, 0.5f }, Case { 1, true, 1.0f }, Case { 4, true, 1.0f } })
    {
        writeFromWorker (UserHRTFsLeft, c.left);
        EXPECT_EQ (screen->imagesLeftInfoLabel.getText(), juce::String (c.left));
        EXPECT_EQ (screen->retakeButton.isEnabled(), c.enabled) << c.left;
        EXPECT_NEAR (screen->retakeButton.getAlpha(), c.alpha, 0.01f) << c.left; // stored as a byte
    }
}

TEST_F (AccountReactions, UpdateMessageShowsTheBannerOrTheRequiredDialogOverTheHaze)
{
    makeScreen();
    // Version and notes go in first, because the write of the message key is what fills the banner
    // and the release notes.
    writeState (appState, SoftwareUpdateVersionNumber, "2.4.0.1");
    writeState (appState, SoftwareUpdateReleaseNotesEn, "Fixes");
    writeFromWorker (SoftwareUpdateMessage, "Update available");
    EXPECT_TRUE (screen->softwareUpdateDialog.isVisible());
    EXPECT_FALSE (screen->forcedUpdateDialog.isVisible());
    EXPECT_FALSE (screen->hazeOverlay.isVisible());
    EXPECT_EQ (screen->softwareUpdateDialog.versionLabel.getText(), "v2.4.0.1");
    EXPECT_EQ (screen->releaseNotesDialog.titleTextEditor.getText(), "v2.4.0.1 " + getLocalisedText ("release_notes_txt"));
    EXPECT_EQ (screen->releaseNotesDialog.messageTextEditor.getText(), "Fixes");

    writeState (appState, SoftwareUpdateRequired, true);
    // The message gets a new text so that this write is a change the screen hears about, with the
    // flag already set.
    writeFromWorker (SoftwareUpdateMessage, "Update required");
    EXPECT_FALSE (screen->softwareUpdateDialog.isVisible());
    EXPECT_TRUE (screen->forcedUpdateDialog.isVisible());
    EXPECT_TRUE (screen->hazeOverlay.isVisible());
    EXPECT_FLOAT_EQ (screen->hazeOverlay.opacity, 0.8f);
    // The window's own buttons stay above the haze.
    EXPECT_GT (screen->getIndexOfChildComponent (&screen->closeWindowButton), screen->getIndexOfChildComponent (&screen->hazeOverlay));

    // SoftwareUpdateRequired is still true here, so an empty message alone has to take down both
    // the dialog and the haze.
    writeFromWorker (SoftwareUpdateMessage, juce::String());
    EXPECT_FALSE (screen->forcedUpdateDialog.isVisible());
    EXPECT_FALSE (screen->hazeOverlay.isVisible());
}

TEST_F (AccountReactions, AnUpdateTurnedRequiredWithTheSameMessageShowsTheRequiredDialogAtOnce)
{
    // A status check that keeps the message text and only turns the update into a required one.
    makeScreen();
    writeFromWorker (SoftwareUpdateMessage, "A new version is available");
    ASSERT_TRUE (screen->softwareUpdateDialog.isVisible());

    // The message key is left alone, so the screen has to react to the flag by itself. Going back
    // to false must restore the banner and remove the haze, or the screen would stay covered.
    writeFromWorker (SoftwareUpdateRequired, true);
    EXPECT_FALSE (screen->softwareUpdateDialog.isVisible());
    EXPECT_TRUE (screen->forcedUpdateDialog.isVisible());
    EXPECT_TRUE (screen->hazeOverlay.isVisible());

    writeFromWorker (SoftwareUpdateRequired, false);
    EXPECT_TRUE (screen->softwareUpdateDialog.isVisible());
    EXPECT_FALSE (screen->forcedUpdateDialog.isVisible());
    EXPECT_FALSE (screen->hazeOverlay.isVisible());
}

TEST_F (AccountReactions, ReleaseNotesFallBackToEnglishThenToTheGenericText)
{
    makeScreen();
    setLanguage (LanguageId::japanese);
    // Japanese is the language, but just the English notes are set. No version number is set
    // either, so the label stays empty without a lone "v", and the title has no version in front.
    writeState (appState, SoftwareUpdateReleaseNotesEn, "English notes");
    writeFromWorker (SoftwareUpdateMessage, "Update available");
    EXPECT_EQ (screen->releaseNotesDialog.messageTextEditor.getText(), "English notes");
    EXPECT_EQ (screen->softwareUpdateDialog.versionLabel.getText(), "");
    EXPECT_EQ (screen->releaseNotesDialog.titleTextEditor.getText(), getLocalisedText ("release_notes_txt"));

    writeState (appState, SoftwareUpdateReleaseNotesEn, "");
    writeFromWorker (SoftwareUpdateMessage, "Update available again");
    // The generic text is Japanese here and may be cut into lines for display, so the held text is
    // compared.
    EXPECT_EQ (screen->releaseNotesDialog.messageTextEditor.getHeldText(), getLocalisedText ("generic_release_notes"));
}

TEST_F (AccountReactions, QrWindowShowsOverTheHazeOnlyWhileTheScreenIsVisible)
{
    makeScreen (false);
    writeFromWorker (TEMP_QRViewVisible, true);
    EXPECT_FALSE (screen->qrSubmissionComponent.isVisible());
    // Put back before the screen is shown, so the window does not open with it and the later write
    // of true is a change again.
    writeState (appState, TEMP_QRViewVisible, false);

    screen->setVisible (true);
    settle();
    InAppMessageQueue::getInstance().addFromJson (appState, makeInAppMessageJson ("m1", 1, "app.qr").getDynamicObject());
    writeFromWorker (TEMP_inAppMessageQueued, 1);
    ASSERT_TRUE (screen->inAppMessageComponent.isVisible());

    writeFromWorker (TEMP_QRViewVisible, true);
    EXPECT_TRUE (screen->qrSubmissionComponent.isVisible());
    EXPECT_TRUE (screen->hazeOverlay.isVisible());
    EXPECT_FLOAT_EQ (screen->hazeOverlay.opacity, 0.6f);
    // The panel gives way to the QR window although its message is still queued, which is why it
    // can return below without being added again.
    EXPECT_FALSE (screen->inAppMessageComponent.isVisible());

    writeFromWorker (TEMP_QRViewVisible, false);
    EXPECT_FALSE (screen->qrSubmissionComponent.isVisible());
    EXPECT_FALSE (screen->hazeOverlay.isVisible());
    EXPECT_TRUE (screen->inAppMessageComponent.isVisible());
}

TEST_F (AccountReactions, QrDialogsFollowTheirKeys)
{
    makeScreen();
    writeFromWorker (TEMP_QRExitWarningVisible, true);
    EXPECT_TRUE (screen->exitWarningDialog.isVisible());
    writeFromWorker (TEMP_QRExitWarningVisible, false);
    EXPECT_FALSE (screen->exitWarningDialog.isVisible());

    writeFromWorker (TEMP_QRDialogMessage, "Scan the code");
    EXPECT_EQ (screen->qrMessageDialog.messageTextEditor.getText(), "Scan the code");
    writeFromWorker (TEMP_QRDialogMessageVisible, true);
    EXPECT_TRUE (screen->qrMessageDialog.isVisible());
    writeFromWorker (TEMP_QRDialogMessageVisible, false);
    EXPECT_FALSE (screen->qrMessageDialog.isVisible());
}

TEST_F (AccountReactions, InAppMessageFillsThePanelAndAnEmptyStoreHidesIt)
{
    makeScreen();
    auto& queue = InAppMessageQueue::getInstance();
    // The messages are added in reverse order: rank 2 first, then rank 1. The panel showing m1
    // proves that the lower rank goes first, whatever the order of arrival.
    queue.addFromJson (appState, makeInAppMessageJson ("m2", 2, "https://shop.example/b").getDynamicObject());
    queue.addFromJson (appState, makeInAppMessageJson ("m1", 1, "https://shop.example/a").getDynamicObject());
    writeFromWorker (TEMP_inAppMessageQueued, 2);

    auto& panel = screen->inAppMessageComponent;
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getName(), "msg-m1");
    // The break tag in the message's single header text splits it: what stands before it goes to
    // the top editor, the rest to the bottom one.
    EXPECT_EQ (panel.messageEditorTop.getText(), "New headsets");
    EXPECT_EQ (panel.messageEditorBottom.getText(), "until Sunday");
    EXPECT_EQ (panel.promoCodeEditor.getText(), "SAVE20");
    EXPECT_EQ (panel.dismissButton.getButtonText(), "Not now");
    // Colours arrive as eight hex digits with alpha first, so #FFFFA500 becomes 0xffffa500.
    EXPECT_EQ (panel.outlineColour, juce::Colour (0xffffa500));
    EXPECT_EQ (panel.fillColour, juce::Colour (0xff202020));

    // Dismissing one of two shows the other; the id stays dismissed.
    panel.dismissButton.triggerClick();
    settle();
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getName(), "msg-m2");
    EXPECT_TRUE (isInAppMessageDismissed (appState, "m1"));

    panel.dismissButton.triggerClick();
    settle();
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ ((int) read (TEMP_inAppMessageQueued), 0);

    // A count left over from before the store was emptied shows nothing.
    writeFromWorker (TEMP_inAppMessageQueued, 3);
    EXPECT_FALSE (panel.isVisible());
}

TEST_F (AccountReactions, CallToActionFollowsInAppTargetsAndAddedParametersMatchNone)
{
    makeScreen();
    auto& queue = InAppMessageQueue::getInstance();
    queue.addFromJson (appState, makeInAppMessageJson ("m1", 1, "app.settingsManageProfiles").getDynamicObject());
    writeFromWorker (TEMP_inAppMessageQueued, 1);
    screen->inAppMessageComponent.ctaButton.triggerClick();
    settle();
    EXPECT_EQ ((int) read (ViewState), ViewId::manageProfiles);

    // The earlier message has the same rank as the next one, so it is removed to leave no doubt
    // about which message the panel shows.
    queue.clear (appState);
    queue.addFromJson (appState, makeInAppMessageJson ("m3", 1, "app.qr").getDynamicObject());
    writeFromWorker (TEMP_inAppMessageQueued, 1);
    screen->inAppMessageComponent.ctaButton.triggerClick();
    settle();
    EXPECT_TRUE ((bool) read (TEMP_QRViewVisible));

    writeState (appState, TEMP_QRViewVisible, false);
    BrowserRecorder browser;
    queue.clear (appState);
    // The last argument sets add_user_info. With parameters added, the link no longer equals
    // "app.qr", so the click must not open the QR window.
    queue.addFromJson (appState, makeInAppMessageJson ("m4", 1, "app.qr", true).getDynamicObject());
    writeFromWorker (TEMP_inAppMessageQueued, 1);
    screen->inAppMessageComponent.ctaButton.triggerClick();
    // The test expects nothing to happen and so has no state to wait for; it gives the click 200
    // ms in place of the usual 60.
    settle (200);
    EXPECT_FALSE ((bool) read (TEMP_QRViewVisible));
    EXPECT_TRUE (browser.addresses().empty()); // not a web address: nothing leaves the application
}
} // namespace
