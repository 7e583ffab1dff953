// The account screen as a whole: where its children sit with and without profiles, its styles, the roads its
// selectors start, and screenshots for review.
#include "AccountScreenSupport.h"
#include "BrowserStandIns.h"
#include "DrawnTextCheck.h"

#include "core/AppInfo.h"
#include "screens/account/AccountLinks.h"
#include "screens/account/HeadsetRows.h"
#include "ui/lookandfeel/ZORVAButtonLNFs.h"
#include "ui/lookandfeel/ZORVAComboBoxLNF.h"
#include "ui/lookandfeel/ZORVAPrimaryButtonLNF.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tessary;
using namespace tessary::test;
using namespace tessary::AppStateKeys;

namespace
{
using Rect = juce::Rectangle<int>;

// Checks the screen as laid out and as used: exact positions with and without profiles, dialogs
// that must not cover controls, choices made in the selectors, and links sent to the browser.
// State goes into appState before the screen is made, so the first layout already sees it; tests
// about later changes write from a worker. Selector choices are made by calling onChange and then
// waiting for the key that a worker writes. Tests that loop over languages take the screen down
// between rounds, while appState lives on and has to be put back by hand.
class AccountScreen : public AccountScreenTest
{
protected:
    /** A screen that has seen the profile list, as after start-up with an account that has profiles. */
    void makeScreenWithProfiles (int count = 2)
    {
        // The current profile's HRTF file is stored, so showing the screen downloads nothing.
        getProgramDataFolder().createDirectory();
        getProgramDataFile ("hrtf-0001").replaceWithText ("stored");
        writeState (appState, CurrentHRTFID, "hrtf-0001");
        writeState (appState, CurrentHRTFIndexProfiles, 0);
        writeState (appState, ProfileArray, makeProfiles (count));
        writeState (appState, UserHRTFsLeft, 3);
        makeScreen();
    }

    /** Waits until a worker the screen started has written `key`. */
    bool waitFor (const juce::Identifier& key, const juce::var& value)
    {
        // Gives false after five seconds without the value, so callers assert on the result to
        // stop there and not check stale state.
        return dispatchUntil ([&] { return read (key) == value; }, 5000);
    }
};

TEST_F (AccountScreen, WithProfilesTheColumnStacksEveryRow)
{
    makeScreenWithProfiles();
    ASSERT_FALSE (screen->hasNoProfiles);

    // The rows keep one rhythm: 19 from a label to what belongs to it, 34 for a selector and 10 to
    // the next label. From 116 this gives 135, 179, 198, 242 and 261, so a change to one height
    // moves all rows below it.
    const std::vector<std::pair<juce::Component*, int>> rows {
        { &screen->headlineLabel, 80 }, { &screen->profileLabel, 116 }, { &screen->currentProfileSelector, 135 },
        { &screen->hpeqLabel, 179 },    { &screen->currentHpeqSelector, 198 }, { &screen->imagesLeftLabel, 242 },
        { &screen->imagesLeftInfoLabel, 261 },
    };
    for (const auto& [component, y] : rows)
        EXPECT_EQ (component->getY(), y) << component->getName();

    EXPECT_EQ (screen->headlineLabel.getX(), 43);
    EXPECT_EQ (screen->imagesLeftLabel.getX(), 43);
    // 136 wide, or what the widest profile name needs.
    const auto selectorWidth = juce::jmax (136, ZORVAComboBoxLNF::getInstance (appState).getBoxWidthToFitItems (screen->currentProfileSelector, 34));
    EXPECT_EQ (screen->currentProfileSelector.getBounds(), Rect (46, 135, selectorWidth, 34));
    // At the least width of 136 the button starts at 46 + 136 + 18 = 200; a longer profile name
    // pushes it and the button after it to the right.
    EXPECT_EQ (screen->manageProfilesButton.getPosition(), juce::Point<int> (46 + selectorWidth + 18, 142));
    EXPECT_EQ (screen->retakeButton.getX(), screen->manageProfilesButton.getRight() + 9);
    EXPECT_GE (screen->currentHpeqSelector.getWidth(), 136);
    EXPECT_EQ (screen->presetEqLabel.getX(), screen->hpeqLabel.getRight() + 18);
    EXPECT_EQ (screen->currentPresetEqSelector.getX(), screen->presetEqLabel.getX());
    EXPECT_EQ (screen->refreshUserDataButton.getX(), screen->headlineLabel.getRight() + 12);
    EXPECT_EQ (screen->refreshUserDataButton.getY(), 92);
    EXPECT_TRUE (screen->currentProfileSelector.isVisible());
    EXPECT_EQ (screen->retakeButton.getButtonText(), toUpperCaseWithAccents (getLocalisedText ("new_profile_txt")));
    // Addresses are compared, as the style is a shared object. The button must use that very
    // instance, which is a different one when the account has no profiles.
    EXPECT_EQ (&screen->retakeButton.getLookAndFeel(), &ZORVATertiaryButtonLNF::getInstance (appState));
}

TEST_F (AccountScreen, AProfileNameBeyondTheBasicPlaneDrawsOneGlyphForEachCharacter)
{
    // No face of the edition has U+1F3A7: it is drawn once, with the glyph for what it lacks of the language's
    // first face (Lato, or M PLUS 1 in Japanese).
    const auto name = juce::String::fromUTF8 ("\xF0\x9F\x8E\xA7 Phones");

    for (const auto language : { LanguageId::english, LanguageId::japanese, LanguageId::spanish, LanguageId::german,
                                 LanguageId::french })
    {
        SCOPED_TRACE (language);
        setLanguage (language);
        makeScreenWithProfiles (1);
        auto profiles = makeProfiles (1);
        profiles[0].getDynamicObject()->setProperty ("name", name);
        // The screen starts with "Profile 1", and the name under test arrives afterwards, so it
        // goes through the screen's reaction to a new list.
        writeFromWorker (ProfileArray, profiles);
        ASSERT_EQ (screen->currentProfileSelector.getText(), name);

        const auto drawn = checkDrawnText (screen->currentProfileSelector, name, screen->getLocalBounds());
        EXPECT_TRUE (drawn.fault.isEmpty()) << drawn.fault;
        // The name has eight characters: the symbol, a space and the six letters of "Phones". The
        // space draws nothing, which leaves seven glyphs. A symbol drawn once for each half of its
        // UTF-16 pair would make eight.
        ASSERT_EQ (drawn.glyphs.size(), 7u) << "one glyph for each character but the space";
        EXPECT_EQ (characterOf (drawn.glyphs[0]), (juce::juce_wchar) 0x1F3A7);
        EXPECT_FALSE (drawn.glyphs[0].ink.isEmpty()) << "the fallback glyph shows";
        EXPECT_LT (drawn.glyphs[0].ink.getRight(), drawn.glyphs[1].ink.getX()) << "before the name's first letter";
        saveSnapshot (*screen, "account-name-beyond-the-basic-plane-" + juce::String (language));

        // Taken down before the next round sets another language, so no old screen is there to
        // react to the change.
        screen->setVisible (false);
        screen = nullptr;
    }
}

TEST_F (AccountScreen, WithoutProfilesTheNewProfileButtonStandsAlone)
{
    // A new account's status check brings an empty list: that is no profiles, as no list at all is.
    struct Case
    {
        const char* name;
        std::optional<juce::var> profiles;
    };
    // The order counts: "no list" leaves ProfileArray untouched, which means unset only as long as
    // no earlier round has written it.
    const Case cases[] = { { "no list", std::nullopt }, { "empty list", juce::var (juce::Array<juce::var>()) } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The first round ends with these two keys raised. They are lowered here, or the checks at
        // the end of the second round would pass on what the first one left.
        writeState (appState, TEMP_QRDialogMessageVisible, false);
        writeState (appState, TEMP_QRDialogMessage, juce::String());
        if (c.profiles.has_value())
            writeState (appState, ProfileArray, *c.profiles);
        makeScreen();
        ASSERT_TRUE (screen->hasNoProfiles);

        EXPECT_EQ (screen->imagesLeftLabel.getY(), 116);
        EXPECT_EQ (screen->imagesLeftInfoLabel.getY(), 135);
        EXPECT_EQ (screen->retakeButton.getPosition(), juce::Point<int> (52, 160));
        EXPECT_EQ (screen->retakeButton.getHeight(), 30);
        EXPECT_FALSE (screen->currentProfileSelector.isVisible());
        EXPECT_FALSE (screen->profileLabel.isVisible());
        EXPECT_FALSE (screen->manageProfilesButton.isVisible());
        EXPECT_EQ (screen->retakeButton.getButtonText(), toUpperCaseWithAccents (getLocalisedText ("new_image_txt")));
        // The button changes its style along with its text: here it is the main action, while
        // beside a profile selector it uses the tertiary style.
        EXPECT_EQ (&screen->retakeButton.getLookAndFeel(), &ZORVAPrimaryButtonLNF::getInstance (appState));

        // The account without profiles is asked for an image in the QR window's message.
        EXPECT_TRUE ((bool) read (TEMP_QRDialogMessageVisible));
        EXPECT_EQ (read (TEMP_QRDialogMessage).toString(), getLocalisedText ("no_image_warning"));
        EXPECT_TRUE (read (TEMP_UserPullErrorMessage).toString().isEmpty()) << "nothing to fetch, so no pull error";
    }
}

TEST_F (AccountScreen, AProfileListArrivingWhileShownBringsTheProfileControls)
{
    writeState (appState, ProfileArray, juce::var (juce::Array<juce::var>()));
    makeScreen();
    ASSERT_TRUE (screen->hasNoProfiles);

    // The index is set before the list arrives, so the new selector has a current profile to show.
    // The same screen has to leave the layout without profiles; it is not made again.
    writeState (appState, CurrentHRTFIndexProfiles, 0);
    writeFromWorker (ProfileArray, makeProfiles (1));
    EXPECT_FALSE (screen->hasNoProfiles);
    EXPECT_TRUE (screen->currentProfileSelector.isVisible());
    EXPECT_TRUE (screen->manageProfilesButton.isVisible());
    EXPECT_EQ (screen->currentProfileSelector.getY(), 135);
    EXPECT_EQ (screen->retakeButton.getButtonText(), toUpperCaseWithAccents (getLocalisedText ("new_profile_txt")));
}

TEST_F (AccountScreen, TheMonitorHandedToTheScreenWatchesExactlyWhileItShows)
{
    struct RecordingMonitor final : GameAudioMonitor
    {
        juce::StringArray calls;
        void startWatching() override { calls.add ("start"); }
        void stopWatching() override { calls.add ("stop"); }
    };
    RecordingMonitor monitor;

    // Built directly and not through makeScreen, which passes no monitor and also shows the
    // screen. The test needs to see the hidden state first.
    screen = std::make_unique<ZORVASettingsAccountView> (appState, monitor);
    screen->setBounds (0, 0, 720, 512);
    EXPECT_TRUE (monitor.calls.isEmpty()) << "made hidden";
    screen->setVisible (true);
    EXPECT_EQ (monitor.calls, juce::StringArray ({ "start" }));
    screen->setVisible (false);
    EXPECT_EQ (monitor.calls, juce::StringArray ({ "start", "stop" }));

    // A screen that goes while it shows stops the monitor, which outlives it.
    screen->setVisible (true);
    settle();
    // The monitor is a local of this test and the screen a member of the fixture, so the screen
    // must go first; left to TearDown, it would be hidden after the monitor had been destroyed.
    screen = nullptr;
    EXPECT_EQ (monitor.calls, juce::StringArray ({ "start", "stop", "start", "stop" }));
}

TEST_F (AccountScreen, FooterRowEndsNinePixelsShortOfTheRightEdge)
{
    for (const auto language : { LanguageId::english, LanguageId::japanese, LanguageId::german })
    {
        setLanguage (language);
        makeScreenWithProfiles();
        // The row is laid out from the right: 720 - 9 = 711. Button widths follow their translated
        // texts, so the test fixes the right edge and the gaps of 9 and 18, and for the widths
        // just a lower limit.
        EXPECT_EQ (screen->helpSupportButton.getRight(), 711) << language;
        EXPECT_EQ (screen->helpSupportButton.getY(), 475);
        EXPECT_EQ (screen->helpFAQButton.getRight() + 9, screen->helpSupportButton.getX());
        EXPECT_EQ (screen->appVersionLabel.getRight() + 18, screen->helpFAQButton.getX());
        EXPECT_GE (screen->helpFAQButton.getWidth(), 60);
        EXPECT_GE (screen->helpSupportButton.getWidth(), 80);
        screen->setVisible (false);
        screen = nullptr;
    }
}

TEST_F (AccountScreen, NoDialogCoversAControlAndEachShowsItsWholeMessage)
{
    // The screen's three dialogs with their longest everyday texts, in every language, with and without
    // profiles, beside an in-app message: none lies over a control, the panel or the footer, and none cuts its text.
    enum class Shown
    {
        noConnection,
        refusalWithRefresh,
        noAudio
    };
    struct Case
    {
        const char* name;
        Shown shown;
    };
    const Case dialogs[] = { { "no connection", Shown::noConnection },
                             { "refusal with refresh", Shown::refusalWithRefresh },
                             { "no audio", Shown::noAudio } };

    // Five languages, two kinds of account and three dialogs make thirty rounds, each with its own
    // screen and its own snapshot.
    for (const auto language : { LanguageId::english, LanguageId::japanese, LanguageId::spanish, LanguageId::german,
                                 LanguageId::french })
        for (const bool profiles : { true, false })
            for (const auto& c : dialogs)
            {
                // The name serves as trace and as snapshot name, so a failure leads straight to
                // its picture. Spaces become hyphens: the last dialog for a new account ends in
                // "-new-no-audio".
                const auto name = juce::String ("account-dialog-") + juce::String (language) + (profiles ? "-profiles-" : "-new-")
                                  + juce::String (c.name).replace (" ", "-");
                SCOPED_TRACE (name);
                setLanguage (language);
                if (profiles)
                    makeScreenWithProfiles();
                else
                {
                    writeState (appState, UserHRTFsLeft, 5);
                    makeScreen();
                }
                InAppMessageQueue::getInstance().addFromJson (appState, makeInAppMessageJson ("m1", 1, "app.qr").getDynamicObject());
                writeFromWorker (TEMP_inAppMessageQueued, 1);

                // The plain error dialog is the default; the two other cases point this at their
                // own dialog before they write the key that opens it.
                DialogComponent* dialog = &screen->errorDialog;
                switch (c.shown)
                {
                    case Shown::noConnection:
                        writeFromWorker (TEMP_NoInternetErrorMessage, getLocalisedText ("RES_FAIL_CONNECTION", "5002"));
                        break;
                    case Shown::refusalWithRefresh:
                        dialog = &screen->errorRefreshDialog;
                        // Set before the message, as it decides which dialog the refusal opens,
                        // and lowered again at the end of the round.
                        writeState (appState, TEMP_ShowProfileUpdateErrorButton, true);
                        writeFromWorker (TEMP_ProfileSelectionErrorMessage, getLocalisedText ("HU_SU_403_1"));
                        break;
                    case Shown::noAudio:
                        dialog = &screen->audioWarningDialog;
                        writeFromWorker (TEMP_AudioErrorMessage, "no audio");
                        break;
                }
                ASSERT_TRUE (dialog->isVisible());
                saveSnapshot (*screen, name);

                const auto bounds = dialog->getBounds();
                for (const juce::Component* control : std::initializer_list<const juce::Component*> {
                         &screen->refreshUserDataButton, &screen->currentProfileSelector, &screen->manageProfilesButton,
                         &screen->retakeButton, &screen->currentHpeqSelector, &screen->currentPresetEqSelector,
                         &screen->hpeqLabel, &screen->presetEqLabel, &screen->helpFAQButton, &screen->helpSupportButton,
                         &screen->appVersionLabel, &screen->inAppMessageComponent, &screen->languageSelector,
                         &screen->myAccountButton })
                {
                    // Without profiles some of these controls are hidden and keep whatever bounds
                    // they last had, so an overlap with them would mean nothing.
                    if (control->isVisible())
                    {
                        EXPECT_FALSE (bounds.intersects (control->getBounds()))
                            << control->getName() << " " << control->getBounds().toString() << " under " << bounds.toString();
                    }
                }

                const auto& message = dialog->messageTextEditor;
                EXPECT_GE (message.getHeight(), message.getTextHeight()) << "the message is cut off: " << message.getText();
                EXPECT_TRUE (dialog->getLocalBounds().contains (message.getBounds()));
                // The plain connection error is left out, as its test has no link to place; the
                // other two dialogs carry one below the message.
                if (c.shown != Shown::noConnection)
                {
                    EXPECT_TRUE (dialog->getLocalBounds().contains (dialog->linkButton.getBounds()))
                        << dialog->linkButton.getBounds().toString() << " outside " << dialog->getLocalBounds().toString();
                    // The editor's text height runs from below its border to its last line (its top indent
                    // included); the link below that line reads as one more line unless a gap sets it apart.
                    const auto lastLineBottom = message.getY() + message.getBorder().getTop() + message.getTextHeight();
                    EXPECT_GE (dialog->linkButton.getY() - lastLineBottom, 5) << "the link crowds the message";
                }

                screen->setVisible (false);
                screen = nullptr;
                // The queue is a single instance that outlives the screen, so the message is
                // removed here for the next round to add it afresh.
                InAppMessageQueue::getInstance().clear (appState);
                // The list was written to appState, not to the screen. Left there, it would turn
                // the following rounds for a new account into rounds with profiles.
                appState.removeProperty (ProfileArray, nullptr);
                writeState (appState, TEMP_ShowProfileUpdateErrorButton, false);
            }
}

TEST_F (AccountScreen, TheInstallerNoticeSitsInTheHeaderClearOfItsControlsAndShowsAllItsText)
{
    for (const auto language : { LanguageId::english, LanguageId::japanese, LanguageId::spanish, LanguageId::german,
                                 LanguageId::french })
    {
        SCOPED_TRACE (language);
        setLanguage (language);
        makeScreenWithProfiles();
        auto& notice = screen->updateNoticeDialog;
        // Text and visibility are set on the dialog directly, so no update has to run; the test is
        // about the place and the size the layout gives it.
        notice.setMessageText (getLocalisedText ("update_installer_started_txt"));
        notice.setVisible (true);
        saveSnapshot (*screen, "account-installer-notice-" + juce::String (language));

        for (const juce::Component* control : std::initializer_list<const juce::Component*> {
                 &screen->logoButton, &screen->myAccountButton, &screen->languageLabel, &screen->languageSelector,
                 &screen->closeWindowButton, &screen->minimizeWindowButton, &screen->headlineLabel,
                 &screen->refreshUserDataButton })
        {
            EXPECT_FALSE (notice.getBounds().intersects (control->getBounds())) << control->getName();
        }
        // Translations differ in length, so the editor is measured in each language. An editor
        // lower than its text would hide the last lines.
        EXPECT_GE (notice.messageTextEditor.getHeight(), notice.messageTextEditor.getTextHeight());

        screen->setVisible (false);
        screen = nullptr;
        appState.removeProperty (ProfileArray, nullptr);
    }
}

TEST_F (AccountScreen, DialogsGoBelowTheQrWindowWhileItShows)
{
    makeScreenWithProfiles();
    writeFromWorker (TEMP_QRViewVisible, true);
    writeFromWorker (TEMP_NoInternetErrorMessage, getLocalisedText ("RES_FAIL_CONNECTION", "5002"));
    // The layout is run once more with both the window and the dialog visible, so the positions
    // below do not depend on which of them came up first.
    screen->resized();
    EXPECT_EQ (screen->qrSubmissionComponent.getBottom(), 358);
    // The dialog starts exactly where the QR window ends. With at most 100 of height it ends by
    // 458, which is above the footer buttons at 475.
    EXPECT_EQ (screen->errorDialog.getY(), 358);
    EXPECT_LE (screen->errorDialog.getHeight(), 100);
}

TEST_F (AccountScreen, InAppPanelStartsAt100WithoutDialogsAndFitsAboveTheFooter)
{
    makeScreenWithProfiles();
    InAppMessageQueue::getInstance().addFromJson (appState, makeInAppMessageJson ("m1", 1, "app.qr").getDynamicObject());
    writeFromWorker (TEMP_inAppMessageQueued, 1);
    const auto& panel = screen->inAppMessageComponent;
    ASSERT_TRUE (panel.isVisible());
    // The height is set to 0 on the panel's side so that just x, y and width are compared; the
    // height depends on the message and has its own check below.
    EXPECT_EQ (panel.getBounds().withHeight (0), Rect (518, 100, 188, 0));
    // The panel takes the height it prefers unless the room above the footer is smaller. With
    // footer buttons 25 high, for example, that room is 512 - 20 - 25 - 100 = 367.
    EXPECT_EQ (panel.getHeight(), juce::jmin ((int) panel.getPreferredHeight(), 512 - 20 - screen->helpSupportButton.getHeight() - 100));
    EXPECT_EQ (panel.ctaButton.getWidth(), 90);
}

TEST_F (AccountScreen, HeadsetSelectorListsEveryRowUnderItsBrand)
{
    makeScreen();
    // A ComboBox leaves section headings out of getNumItems, so this counts the selectable rows
    // alone, "None" included. It has to change whenever the headset list gains or loses a row.
    EXPECT_EQ (screen->currentHpeqSelector.getNumItems(), 153);
    EXPECT_EQ (screen->currentHpeqSelector.getItemText (0), "None");
    EXPECT_EQ (screen->currentPresetEqSelector.getNumItems(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (screen->currentPresetEqSelector.getItemId (i), i + 1);
}

TEST_F (AccountScreen, ChoosingAHeadsetStoresItsIdNotItsRow)
{
    makeScreenWithProfiles();
    const auto row = rowOfHeadsetId (129);
    ASSERT_TRUE (row.has_value());
    // Guards the example itself: if row and id were equal, the test could not tell a stored id
    // from a stored row.
    ASSERT_NE (*row, 129);

    screen->currentHpeqSelector.setSelectedItemIndex (*row);
    // setSelectedItemIndex posts its notification by default, so the handler is called by hand to
    // run it now.
    screen->currentHpeqSelector.onChange();
    ASSERT_TRUE (waitFor (ViewState, ViewId::confirmation));
    EXPECT_EQ ((int) read (CURR_HPEQ_ID), 129);
    EXPECT_TRUE ((bool) read (TEMP_SkipServerCallsOnAppNavigation));

    // The row already stored changes nothing.
    writeState (appState, ViewState, ViewId::account);
    writeState (appState, TEMP_SkipServerCallsOnAppNavigation, false);
    screen->currentHpeqSelector.onChange();
    // The test is about something that must not happen, so it lets the workers end before it
    // looks; a late write would go unseen otherwise.
    waitForFlowWorkers (5000);
    settle();
    EXPECT_EQ ((int) read (ViewState), ViewId::account);
    EXPECT_FALSE ((bool) read (TEMP_SkipServerCallsOnAppNavigation));

    // "None" stores 0.
    screen->currentHpeqSelector.setSelectedItemIndex (0);
    screen->currentHpeqSelector.onChange();
    ASSERT_TRUE (waitFor (ViewState, ViewId::confirmation));
    EXPECT_EQ ((int) read (CURR_HPEQ_ID), 0);
}

TEST_F (AccountScreen, ChoosingAPresetStoresItsId)
{
    makeScreenWithProfiles();
    // Item ids start at 1 and preset ids at 0, so choosing item 3 has to store 2.
    screen->currentPresetEqSelector.setSelectedId (3, juce::dontSendNotification);
    screen->currentPresetEqSelector.onChange();
    ASSERT_TRUE (waitFor (ViewState, ViewId::confirmation));
    EXPECT_EQ ((int) read (CURR_PRESET_EQ_ID), 2);
    EXPECT_TRUE ((bool) read (TEMP_SkipServerCallsOnAppNavigation));
}

TEST_F (AccountScreen, ReselectingTheCurrentProfileSendsNothing)
{
    makeScreenWithProfiles();
    writeState (appState, ViewState, ViewId::account);
    // Item 1 stands for index 0, which makeScreenWithProfiles has stored as the current profile,
    // so this is a choice without a change.
    screen->currentProfileSelector.setSelectedId (1, juce::dontSendNotification);
    screen->currentProfileSelector.onChange();
    waitForFlowWorkers (5000);
    settle();
    EXPECT_FALSE (screen->profileAnimation.isVisible());
    EXPECT_EQ ((int) read (ViewState), ViewId::account);
}

TEST_F (AccountScreen, ManageProfilesAndHelpLinks)
{
    makeScreenWithProfiles();
    BrowserRecorder browser;
    writeState (appState, OnboardSessionID, "S-7");
    writeState (appState, HelpLink, "https://support.kavrel.example/help");
    screen->helpFAQButton.triggerClick();
    screen->helpSupportButton.triggerClick();
    ASSERT_TRUE (dispatchUntil ([&] { return browser.addresses().size() == 2; }));
    const auto opened = browser.addresses();
    // The two addresses may be recorded in either order, so each is looked for in the whole list
    // and not at a fixed place.
    EXPECT_NE (std::find (opened.begin(), opened.end(), "https://support.kavrel.example/help"), opened.end());
    EXPECT_NE (std::find (opened.begin(), opened.end(), buildHelpSupportURL (appState, applicationVersion).toStdString()), opened.end());

    screen->manageProfilesButton.triggerClick();
    settle();
    EXPECT_EQ ((int) read (ViewState), ViewId::manageProfiles);
}

TEST_F (AccountScreen, HelpSupportAndTheNoAudioWarningsLinkSayWhenTheBrowserCannotOpenThem)
{
    makeScreenWithProfiles();
    // The space is there on purpose: it appears as S%207 in the support address, so the dialog and
    // the error output have to show the encoded address that was really tried.
    writeState (appState, OnboardSessionID, "S 7");
    const juce::String help ("https://support.kavrel.example/help");
    writeState (appState, HelpLink, help);
    const auto support = buildHelpSupportURL (appState, applicationVersion);
    const juce::String noAudio ("https://support.kavrel.example/no-audio");
    writeState (appState, HelpNoAudioLink, noAudio);
    writeState (appState, TEMP_AudioErrorMessage, "no device");
    runPostedCalls();
    // The third link sits inside this warning, so the warning must be up before the cases below
    // click it.
    ASSERT_TRUE (screen->audioWarningDialog.isVisible());
    auto& dialog = screen->linkFailureDialog;

    // Three links by three outcomes: no opener at all, an opener that exits with status 3, and one
    // that succeeds. The button is held by reference, so each row clicks the live control on the
    // screen made above.
    const struct
    {
        const char* name;
        juce::Button& button;
        juce::String address;
        std::optional<std::string> opener;
        const char* reason; // none: nothing is shown
    } cases[] {
        { "help without an opener", screen->helpFAQButton, help, std::nullopt, "xdg-open could not be started" },
        { "help, no browser configured", screen->helpFAQButton, help, "exit 3", "xdg-open exited with status 3" },
        { "the browser opens help", screen->helpFAQButton, help, "exit 0", nullptr },
        { "support without an opener", screen->helpSupportButton, support, std::nullopt, "xdg-open could not be started" },
        { "support, no browser configured", screen->helpSupportButton, support, "exit 3", "xdg-open exited with status 3" },
        { "the browser opens support", screen->helpSupportButton, support, "exit 0", nullptr },
        { "more info without an opener", screen->audioWarningDialog.linkButton, noAudio, std::nullopt, "xdg-open could not be started" },
        { "more info, no browser configured", screen->audioWarningDialog.linkButton, noAudio, "exit 3", "xdg-open exited with status 3" },
        { "the browser opens more info", screen->audioWarningDialog.linkButton, noAudio, "exit 0", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Made inside the loop so that each case has its own opener and its own capture; the exact
        // comparison of the error text below allows no output from an earlier case.
        OpenerOnPath path (c.opener);
        StandardErrorCapture standardError;
        c.button.triggerClick();
        waitForLinkOpening (*screen);

        if (c.reason == nullptr)
        {
            // The failed case just before this one ended with the dialog up, so this also shows
            // that a successful opening does not leave an old failure on the screen.
            EXPECT_FALSE (dialog.isVisible());
            EXPECT_EQ (standardError.text(), "");
            continue;
        }

        EXPECT_TRUE (dialog.isVisible());
        // JUCE paints children in order, so the last one is in front. The audio warning is up at
        // the same time and must not cover this dialog.
        EXPECT_EQ (screen->getChildren().getLast(), &dialog) << "in front of everything";
        EXPECT_EQ (withoutLayoutBreaks (dialog.messageTextEditor), getLocalisedText ("browser_open_failed_txt"));
        EXPECT_EQ (dialog.addressEditor.getText(), c.address);
        EXPECT_TRUE (screen->getLocalBounds().contains (dialog.getBounds()));
        EXPECT_GE (dialog.getHeight(), dialog.getNeededHeight());
        EXPECT_EQ (standardError.text(), "Could not open " + c.address.toStdString() + " in the browser: " + c.reason + "\n");
    }

    // The last case ended with the dialog hidden, so it is shown by hand to try its close button.
    dialog.setVisible (true);
    dialog.closeButton.triggerClick();
    runPostedCalls();
    EXPECT_FALSE (dialog.isVisible());
}

TEST_F (AccountScreen, HelpSupportAddressPercentEncodesEveryValue)
{
    struct Case
    {
        const char* name;
        juce::String value, encoded;
    };
    // Letters, digits and the four marks - . _ ~ stay as they are, and other characters are
    // encoded byte by byte, so é gives two escapes and the headphone symbol four. A value is taken
    // literally: 100%25 is not treated as already encoded and becomes 100%2525. An ampersand
    // inside a value must not start a new parameter.
    const Case cases[] = {
        { "plain", "H-3", "H-3" },
        { "unreserved marks", "a-b.c_d~e", "a-b.c_d~e" },
        { "empty", "", "" },
        { "space", "a b", "a%20b" },
        { "ampersand", "a&user_id=x", "a%26user_id%3Dx" },
        { "equals", "=", "%3D" },
        { "hash", "#top", "%23top" },
        { "plus", "1+1", "1%2B1" },
        { "percent", "100%25", "100%2525" },
        { "slash, question mark, brackets", "/?()", "%2F%3F%28%29" },
        { "two-byte UTF-8", juce::String (juce::CharPointer_UTF8 ("\xC3\xA9")), "%C3%A9" },
        { "four-byte UTF-8", juce::String (juce::CharPointer_UTF8 ("\xF0\x9F\x8E\xA7")), "%F0%9F%8E%A7" },
    };
    const juce::String page (helpSupportPageAddress);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        writeState (appState, CurrentHRTFID, c.value);
        writeState (appState, OnboardSessionID, c.value);
        // One value goes in as version, session id and HRTF id at once, so all three places have
        // to encode it alike. The comparison covers the whole address and so fixes the order of
        // the parameters too, with user_id present but empty.
        EXPECT_EQ (buildHelpSupportURL (appState, c.value),
                   page + "product_name=TessaryBVCppLibrary&product_version=" + c.encoded
                       + "&client_name=northgale_desktop_app&onboard_session_id=" + c.encoded + "&user_id=&hrtf_id="
                       + c.encoded);
    }

    // Here the session id is a number and not a string; it has to turn up as -1, with its minus
    // sign unescaped.
    writeState (appState, OnboardSessionID, -1);
    writeState (appState, CurrentHRTFID, "H-3");
    EXPECT_TRUE (buildHelpSupportURL (appState, "2.3.0.7").endsWith ("&onboard_session_id=-1&user_id=&hrtf_id=H-3"));
}

TEST_F (AccountScreen, InAppLinkTargetsMatchOnlyTheWholeLink)
{
    // The whole link has to match. With a comparison of beginnings, "app.qr?client_name=x" would
    // count as the QR window, but it is expected to fall through to webPage like an ordinary
    // address.
    const std::vector<std::pair<const char*, InAppLinkTarget>> cases {
        { "app.qr", InAppLinkTarget::qrWindow },
        { "app.settingsAccount", InAppLinkTarget::accountScreen },
        { "app.settingsManageProfiles", InAppLinkTarget::manageProfiles },
        { "app.success", InAppLinkTarget::confirmation },
        { "app.qr?client_name=x", InAppLinkTarget::webPage },
        { "https://shop.example/", InAppLinkTarget::webPage },
    };
    for (const auto& [link, target] : cases)
        EXPECT_EQ (getInAppLinkTarget (link), target) << link;
}

TEST_F (AccountScreen, LabelsLetClicksThrough)
{
    makeScreen();
    for (auto* label : { &screen->headlineLabel, &screen->profileLabel, &screen->hpeqLabel, &screen->presetEqLabel,
                         &screen->imagesLeftLabel, &screen->imagesLeftInfoLabel })
    {
        // JUCE fills both flags through references. The first starts as true, the opposite of what
        // is expected, so the check cannot pass on the starting value.
        bool self = true, children = false;
        label->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self) << label->getName();
    }
}

TEST_F (AccountScreen, ScreenshotsInEnglishAndJapaneseWithAndWithoutProfiles)
{
    struct Case
    {
        int language;
        bool profiles;
        const char* name;
    };
    for (const auto& c : { Case { LanguageId::english, true, "account-en-profiles" },
                           Case { LanguageId::english, false, "account-en-no-profiles" },
                           Case { LanguageId::japanese, true, "account-ja-profiles" },
                           Case { LanguageId::japanese, false, "account-ja-no-profiles" } })
    {
        setLanguage (c.language);
        if (c.profiles)
        {
            makeScreenWithProfiles();
            InAppMessageQueue::getInstance().addFromJson (appState, makeInAppMessageJson ("m1", 1, "app.qr").getDynamicObject());
            writeFromWorker (TEMP_inAppMessageQueued, 1);
        }
        else
        {
            // The new account gets its number of images left, which is the one figure this layout
            // shows; the profile list must be absent, as the end of the round before has made
            // sure.
            writeState (appState, UserHRTFsLeft, 5);
            makeScreen();
        }
        const auto image = saveSnapshot (*screen, c.name);
        // A rough test that something was drawn: a blank or hardly painted screen would have no
        // more than a few colours. How it looks is left to whoever views the snapshot.
        EXPECT_GT (countColours (image), 8) << c.name;

        screen->setVisible (false);
        screen = nullptr;
        // Queue and profile list both outlive the screen. Without these two steps the round
        // without profiles would show the message and the profiles of the round before it.
        InAppMessageQueue::getInstance().clear (appState);
        appState.removeProperty (ProfileArray, nullptr);
    }
}
} // namespace
