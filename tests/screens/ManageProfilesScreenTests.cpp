// The profile management screen against the local service: the profile list, the layout, the rename road
// with its local check and the refusals' texts, kept whenever the screen shows them, the removal with each of
// its outcomes, and the reactions to the application state.
#include "screens/manageprofiles/ZORVASettingsManageProfilesView.h"

#include "flows/FlowHooks.h"
#include "flows/StatusCheckFlows.h"
#include "ui/layout/LayoutRectangles.h"
#include "ui/skin/SkinImages.h"

#include "ChildProcess.h"
#include "LocalService.h"
#include "ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <utility>

using namespace tessary;
using namespace tessary::test;
using namespace AppStateKeys;
using namespace std::chrono_literals;

namespace
{
// The screen shows this same text for its own check and for the service's refusal of a name, so a
// test tells the two apart by the requests that were sent.
const juce::String blankNameText = "Names may only contain letters and numbers, please try again.";

// Gives each test its own service, data directory, application state and a screen that is still
// hidden. A test first fills the account and shows the screen with showWithProfiles(), then acts
// through the helpers, which settle before they return, so that the checks after them see the
// finished result.
class ManageProfiles : public GuiTest
{
protected:
    LocalService service;
    TemporaryDirectory dataRoot;
    // Has to stay below dataRoot, whose path it reads: members are built in this order and
    // destroyed in reverse, so this object is also gone before the directory is.
    ScopedEnvironment dataFolder { "TESSARY_DATA_ROOT", (dataRoot.path() / "data").string() };
    juce::ValueTree appState = createAppState();
    // Made in SetUp() and not here, because the translation, the session id and the skin images
    // come first.
    std::unique_ptr<ZORVASettingsManageProfilesView> screen;

    void SetUp() override
    {
        GuiTest::SetUp();
        // A skip in the base class only marks the test and does not leave this function, so it has
        // to return by itself.
        if (IsSkipped())
            return;
        service.useForThisProcess();
        installTranslation (LanguageId::english);
        writeState (appState, UILanguage, LanguageId::english);
        // Comes after the service is in place, as it already needs an answer. If it fails, SetUp()
        // ends with no screen; GoogleTest then leaves out the test's body but still runs
        // TearDown().
        ASSERT_EQ (obtainOnboardSessionId (appState), ServiceResultCode::Ok);
        loadSkinImages();
        screen = std::make_unique<ZORVASettingsManageProfilesView> (appState);
        screen->setBounds (0, 0, 720, 512);
    }

    void TearDown() override
    {
        // The order matters: first the workers end, then the calls they posted run, and only then
        // does the screen go, so that none of them finds it destroyed. The images are released
        // last, after the screen that was built with them. This also runs when SetUp() stopped
        // early and screen is still null.
        EXPECT_TRUE (waitForFlowWorkers (30000));
        settle();
        screen = nullptr;
        releaseSkinImages();
    }

    /** The account holds `names`, the last one current; the screen is then shown. */
    void showWithProfiles (const juce::StringArray& names)
    {
        juce::Array<juce::var> list;
        for (const auto& name : names)
            list.add (name);
        // The account is filled before the screen is shown, because showing it is what loads the
        // list.
        service.set (LocalService::object ({ { "profiles", list } }));
        screen->setVisible (true);
        settle();
    }

    /** Lets posted calls run (those of the selector included) and the workers end. */
    static void settle() { settleScreen (150); }

    // Reads by index, which starts at 0, whereas select() and getSelectedId() use item ids, which
    // start at 1: the third of three profiles has index 2 and id 3.
    juce::StringArray selectorItems() const
    {
        juce::StringArray items;
        for (int index = 0; index < screen->profileSelector.getNumItems(); ++index)
            items.add (screen->profileSelector.getItemText (index));
        return items;
    }

    // Asks the service and not the screen, so a test can compare what the account holds with what
    // the selector lists.
    juce::StringArray serviceProfileNames() const
    {
        juce::StringArray names;
        // Kept in a local because the loop below walks an array that lives inside it; taken from a
        // temporary, the array would be gone before the first step.
        const auto state = service.state();
        for (const auto& profile : *state["profiles"].getArray())
            names.add (profile["name"].toString());
        return names;
    }

    // Counts from the start of the test, so a test that wants to show that nothing was sent takes
    // the number before acting and compares it afterwards.
    size_t profileUpdates() const { return service.requestsTo ("v1.0/hrtf-info-update").size(); }

    // The true makes setText tell the editor's listeners, as typing does. The click is only posted
    // by triggerClick(), so nothing has happened yet until settle() runs it.
    void rename (const juce::String& name)
    {
        screen->changeNameEditor.setText (name, true);
        screen->changeNameButton.triggerClick();
        settle();
    }

    // Removal takes two clicks: the first opens the confirmation over the haze, the second agrees
    // to it. A failed ASSERT leaves only this helper, and the calling test goes on to its own
    // checks.
    void removeSelected()
    {
        screen->removeProfileButton.triggerClick();
        settle();
        ASSERT_TRUE (screen->removeConfirmDialog.isVisible());
        ASSERT_TRUE (screen->hazeOverlay.isVisible());
        screen->removeConfirmDialog.primaryButton.triggerClick();
        settle();
    }

    // Ids start at 1 in the order of the list. The synchronous notification runs the selector's
    // change handler before setSelectedId returns, as if the user had picked the item.
    void select (int id)
    {
        screen->profileSelector.setSelectedId (id, juce::sendNotificationSync);
        settle();
    }

    // Gives an empty string while the dialog is hidden, so a text left in a hidden dialog does not
    // count as shown.
    juce::String shownError() const
    {
        return screen->errorDialog.isVisible() ? screen->errorDialog.messageTextEditor.getText() : juce::String();
    }

    /** Clicks "change name" for `name` and has the screen show the text that the rename's worker writes before the
        worker goes on, as a busy application's message thread may: the worker writes its error keys holding the
        state lock, this thread takes the lock the moment the worker lets go of it and runs the calls posted
        meanwhile while it holds it, and only then can the worker go on. */
    void renameShowingTheTextBeforeTheWorkerGoesOn (const juce::String& name)
    {
        // Told on the worker while it holds the lock: it waits there until this thread is ready to take it.
        struct TextWatch : juce::ValueTree::Listener
        {
            explicit TextWatch (juce::ValueTree watched) : tree (std::move (watched))
            {
                // The worker changes the tree while it holds this lock, so the listener list may
                // only be touched under it.
                const ScopedStateLock lock;
                tree.addListener (this);
            }

            ~TextWatch() override
            {
                // The worker's callback runs under the same lock, so once it is taken here that
                // callback has ended, and this object can go.
                const ScopedStateLock lock;
                tree.removeListener (this);
            }

            void valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& key) override
            {
                // The order of the tests matters: written is set last, so other keys and the
                // emptying of the text do not use up the one wait. Only the first text that is not
                // empty gets past this line.
                if (key != TEMP_ProfileUpdateErrorMessage || changed[key].toString().isEmpty() || written.exchange (true))
                    return;
                // Blocks the worker inside its own write, with the state lock held. The limit of
                // 30 seconds lets it go on if the test gave up before setting takerReady.
                eventually ([this] { return takerReady.load(); }, 30s);
            }

            juce::ValueTree tree;
            std::atomic<bool> written { false }, takerReady { false };
        } watch (appState);

        screen->changeNameEditor.setText (name, true);
        screen->changeNameButton.triggerClick();
        // Runs the posted click, which starts the rename. settle() cannot be used here: it waits
        // for the workers to end, and this one is about to wait for takerReady.
        runPostedCalls();
        ASSERT_TRUE (eventually ([&] { return watch.written.load(); }, 30s)) << "no error text";

        auto& stateLock = getStateLock();
        // Set only now, directly before the loop that tries for the lock, so that this thread is
        // already asking when the worker lets go.
        watch.takerReady = true;
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;
        // Tries again without a pause, to get the lock the moment it is free. A plain lock() would
        // hang the test if the worker never released it; this loop fails after 30 seconds.
        while (! stateLock.try_lock())
            ASSERT_LT (juce::Time::getMillisecondCounter(), deadline) << "the worker keeps the lock";
        {
            // try_lock() has already taken the lock, so the guard adopts it and only gives it back
            // at the end of the block.
            const std::lock_guard held (stateLock, std::adopt_lock);
            runPostedCalls();
        }
        // Has to come after the block above: the worker may need the lock to finish, and waiting
        // for it with the lock held would never end.
        settle();
    }
};
} // namespace

// The last profile of the account is the current one, so of three the selector shows id 3. Its
// name also stands as the placeholder in the empty name editor.
TEST_F (ManageProfiles, ShowingListsTheAccountsProfilesWithTheCurrentOneSelected)
{
    showWithProfiles ({ "Alpha", "Beta", "Gamma" });

    EXPECT_EQ (selectorItems(), juce::StringArray ({ "Alpha", "Beta", "Gamma" }));
    EXPECT_EQ (screen->profileSelector.getSelectedId(), 3);
    EXPECT_EQ (screen->getSelectedProfileName(), "Gamma");
    EXPECT_EQ (screen->changeNameEditor.getTextToShowWhenEmpty(), "Gamma");
    EXPECT_EQ (screen->headlineLabel.getText(), "MANAGE PROFILES");
    EXPECT_EQ (screen->editNameLabel.getText(), "EDIT PROFILE NAME");
    EXPECT_TRUE (screen->newProfileButton.isEnabled());
    EXPECT_EQ (screen->newProfileButton.getAlpha(), 1.0f);
    saveSnapshot (*screen, "manage-profiles");
}

// The positions are for the 720 by 512 bounds set in SetUp(). Where a neighbour's width follows
// from its text, the expected value is worked out from that neighbour's edge instead of being a
// fixed number.
TEST_F (ManageProfiles, Layout)
{
    showWithProfiles ({ "Alpha", "Beta" });
    auto& s = *screen;

    EXPECT_EQ (s.headlineLabel.getPosition(), juce::Point<int> (43, 140));
    EXPECT_EQ (s.headlineLabel.getHeight(), 34);
    EXPECT_EQ (s.profileSelector.getBounds(), juce::Rectangle<int> (47, 184, 225, 34));
    EXPECT_EQ (s.editNameLabel.getPosition(), juce::Point<int> (43, 234));
    EXPECT_EQ (s.editNameLabel.getHeight(), 17);
    EXPECT_EQ (s.changeNameEditor.getBounds(), juce::Rectangle<int> (47, 251, 225, 33));
    EXPECT_EQ (s.changeNameButton.getPosition(), juce::Point<int> (47, 300));
    EXPECT_EQ (s.changeNameButton.getHeight(), 30);
    EXPECT_EQ (s.cancelButton.getPosition(), juce::Point<int> (s.changeNameButton.getRight() + 9, 300));
    EXPECT_EQ (s.cancelButton.getHeight(), 30);
    EXPECT_EQ (s.removeProfileButton.getPosition(), juce::Point<int> (43, 370));
    EXPECT_EQ (s.removeProfileButton.getHeight(), 20);
    EXPECT_EQ (s.newProfileButton.getX(), s.removeProfileButton.getRight() + 20);
    EXPECT_EQ (s.newProfileButton.getY(), 370);

    // The error dialog is as wide as both buttons plus 60 and is centred on 360, half the screen's
    // width. With buttons of 100 and 80 the width would be 240 and x would be 240.
    const int width = s.changeNameButton.getWidth() + s.cancelButton.getWidth() + 60;
    EXPECT_EQ (s.errorDialog.getX(), 360 - width / 2);
    EXPECT_EQ (s.errorDialog.getY(), 57 + 10);
    EXPECT_EQ (s.errorDialog.getWidth(), width);
    EXPECT_EQ (s.errorRefreshDialog.getBounds(),
               juce::Rectangle<int> (282, 165, 300, juce::jmax (60, s.errorRefreshDialog.getNeededHeight())));
    EXPECT_EQ (s.removeConfirmDialog.getBounds(), juce::Rectangle<int> (110, 224, 500, 70));
    EXPECT_EQ (s.removeConfirmDialog.messageHeight, 30);
    EXPECT_EQ (s.changeNameAnimation.getBounds(), juce::Rectangle<int> (275, 251, 30, 30));
    EXPECT_EQ (s.cancelAnimation.getBounds(), juce::Rectangle<int> (s.cancelButton.getRight() + 3, 300, 30, 30));
    // Twice the screen's width and height, so it covers the whole of it.
    EXPECT_EQ (s.hazeOverlay.getBounds(), juce::Rectangle<int> (0, 0, 1440, 1024));
    EXPECT_EQ (s.qrSubmissionComponent.getBounds(), qrWindowBounds());
    EXPECT_EQ (s.qrMessageDialog.getBounds(), messageDialogBounds());
    EXPECT_EQ (s.exitWarningDialog.getBounds(), confirmDialogBounds());
    EXPECT_EQ (s.logoButton.getBounds(), logoButtonBounds());
    EXPECT_EQ (s.myAccountButton.getBounds(), myAccountButtonBounds());
}

// Sixty repeats make about 3000 characters, enough to reach the height limit, so the height can be
// compared with the maximum itself. The success dialog has to move along when the error dialog
// grows.
TEST_F (ManageProfiles, ALongErrorGrowsTheErrorDialogUpTo270AndTheRemovalMessageStartsBelowIt)
{
    showWithProfiles ({ "Alpha", "Beta" });
    juce::String longText;
    for (int line = 0; line < 60; ++line)
        longText << "A very long error text that wraps over many lines. ";

    // Writing the key is enough: the screen reacts to the state, whoever changed it, so no removal
    // has to be run.
    writeState (appState, TEMP_ProfileRemovalErrorMessage, longText);
    settle();
    ASSERT_TRUE (screen->errorDialog.isVisible());
    EXPECT_EQ (screen->errorDialog.getHeight(), ZORVASettingsManageProfilesView::maximumMessageHeight);
    EXPECT_EQ (screen->successDialog.getY(), screen->errorDialog.getBottom() + 5);
}

// Covers an empty name, spaces only, and a tab between spaces. The unchanged request count is what
// shows that the refusal came from the screen's own check.
TEST_F (ManageProfiles, ABlankNameShowsTheLocalErrorAndSendsNothing)
{
    showWithProfiles ({ "Alpha", "Beta" });
    const auto before = profileUpdates();

    for (const juce::String name : { "", "   ", " \t " })
    {
        rename (name);
        EXPECT_EQ (shownError(), blankNameText) << "[" << name << "]";
        EXPECT_FALSE (screen->changeNameAnimation.isVisible());
    }
    EXPECT_EQ (profileUpdates(), before);
    EXPECT_EQ (serviceProfileNames(), juce::StringArray ({ "Alpha", "Beta" }));
}

TEST_F (ManageProfiles, LeadingAndTrailingBlanksAreSentAsTyped)
{
    showWithProfiles ({ "Alpha", "Beta" });

    rename ("  Gamma ");

    const auto updates = service.requestsTo ("v1.0/hrtf-info-update");
    ASSERT_EQ (updates.size(), 1);
    // The quotes are part of the searched text, so a name trimmed before sending would not match.
    EXPECT_TRUE (updates[0]["body"].toString().contains ("\"  Gamma \"")) << updates[0]["body"].toString();
    EXPECT_EQ (shownError(), blankNameText) << "the service refuses what is not letters and digits";
    EXPECT_EQ (selectorItems(), juce::StringArray ({ "Alpha", "Beta" }));
}

TEST_F (ManageProfiles, ARenameTheServiceRefusesShowsTheServicesTextAndKeepsIt)
{
    struct Case
    {
        const char* name;
        juce::String newName;
        bool refusedAsAWhole;
        // A function and not a string, because the text is looked up in the language installed at
        // the time of the call; a stored string would keep the language in which the table was
        // built.
        std::function<juce::String()> text;
    };
    const Case cases[] = {
        { "a name taken", "Alpha", false, [] { return getLocalisedText (LocalisationKeys::HU_PU_403_2); } },
        { "not letters and numbers", "Beta 2", false, [] { return getLocalisedText (LocalisationKeys::HU_PU_403_3); } },
        // No text of the service's own: the generic one, with the support id.
        { "refused as a whole", "Gamma", true, [] { return getLocalisedText (LocalisationKeys::ERROR_GENERIC, "ABCDWXYZ"); } },
    };

    showWithProfiles ({ "Alpha", "Beta" });
    // All three names are refused, so the account stays at Alpha and Beta and the same table can
    // run again in the next language.
    for (const auto language : { LanguageId::english, LanguageId::french, LanguageId::spanish })
    {
        writeState (appState, UILanguage, language);
        installTranslation (language);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.name) + " in language " + std::to_string (language));
            // The support id in the expected text is made of the first and last four characters of
            // exec_id: ABCD0123456789WXYZ gives ABCDWXYZ. The failure is set for one request, so
            // it does not reach the next case.
            if (c.refusedAsAWhole)
                service.fail ({ { "endpoint", "v1.0/hrtf-info-update" }, { "mode", "codes" }, { "status_code", 401 },
                                { "exec_id", "ABCD0123456789WXYZ" }, { "times", 1 } });

            renameShowingTheTextBeforeTheWorkerGoesOn (c.newName);

            EXPECT_EQ (shownError(), c.text());
            EXPECT_FALSE (screen->errorRefreshDialog.isVisible());
            EXPECT_FALSE (screen->changeNameAnimation.isVisible());
        }
    }
}

TEST_F (ManageProfiles, ReturnRenamesTheSelectedProfileAndKeepsItsPosition)
{
    showWithProfiles ({ "Alpha", "Beta" });
    // Picks Alpha, which is neither the current profile nor the last in the list, so the test
    // shows that the selected profile is renamed and that it stays first.
    select (1);

    screen->changeNameEditor.setText ("Gamma", true);
    screen->changeNameEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (dispatchUntil ([this] { return profileUpdates() > 0; }, 5000));
    settle();

    EXPECT_EQ (serviceProfileNames(), juce::StringArray ({ "Gamma", "Beta" }));
    EXPECT_EQ (selectorItems(), juce::StringArray ({ "Gamma", "Beta" }));
    EXPECT_EQ (screen->profileSelector.getSelectedId(), 1);
    EXPECT_EQ (screen->getSelectedProfileName(), "Gamma");
    EXPECT_TRUE (screen->changeNameEditor.isEmpty());
    EXPECT_FALSE (screen->changeNameAnimation.isVisible());
    EXPECT_TRUE (shownError().isEmpty());
}

// Beta is selected. The comparison minds upper and lower case, so "beta" is a change, and an empty
// text leaves the button enabled so that the local check can answer it. Beta comes again at the
// end to show that the button is also disabled after having been enabled.
TEST_F (ManageProfiles, TypingTheSelectedNameDisablesTheButton)
{
    showWithProfiles ({ "Alpha", "Beta" });

    for (const auto& [text, enabled] : std::vector<std::pair<juce::String, bool>> {
             { "Beta", false }, { "beta", true }, { "Bet", true }, { "", true }, { "Beta", false } })
    {
        screen->changeNameEditor.setText (text, true);
        settle();
        EXPECT_EQ (screen->changeNameButton.isEnabled(), enabled) << text;
    }
}

TEST_F (ManageProfiles, PickingAnotherProfileSendsNothingAndChangesThePlaceholder)
{
    showWithProfiles ({ "Alpha", "Beta" });
    // Counts requests of every kind, so a reload of the list would be noticed as well as an
    // update.
    const auto requests = service.requests().size();

    select (1);

    EXPECT_EQ (screen->getSelectedProfileName(), "Alpha");
    EXPECT_EQ (screen->changeNameEditor.getTextToShowWhenEmpty(), "Alpha");
    EXPECT_EQ (service.requests().size(), requests);
    EXPECT_EQ (service.state()["selection"]["img_id"].toString(), juce::String ("img-0003")) << "still Beta";
}

TEST_F (ManageProfiles, RemovingAnotherProfileShowsTheRemovalMessage)
{
    showWithProfiles ({ "Alpha", "Beta" });
    // Alpha is selected on the screen while Beta stays current on the service, so this removal
    // leaves the current profile as it is and no warning is due.
    select (1);

    removeSelected();

    EXPECT_EQ (serviceProfileNames(), juce::StringArray ({ "Beta" }));
    EXPECT_EQ (selectorItems(), juce::StringArray ({ "Beta" }));
    ASSERT_TRUE (screen->successDialog.isVisible());
    EXPECT_EQ (screen->successDialog.messageTextEditor.getText(), "Profile removed successfully.");
    EXPECT_FALSE (screen->hazeOverlay.isVisible());
    EXPECT_FALSE (screen->removeConfirmDialog.isVisible());
    saveSnapshot (*screen, "manage-profiles-removed");
}

// Beta is both selected and current. The warning about the new choice appears in the error dialog
// although the removal worked, so both dialogs are visible at once.
TEST_F (ManageProfiles, RemovingTheCurrentProfileNamesTheOneThatBecameCurrent)
{
    showWithProfiles ({ "Alpha", "Beta" });

    removeSelected();

    EXPECT_EQ (serviceProfileNames(), juce::StringArray ({ "Alpha" }));
    EXPECT_EQ (shownError(), "Warning - Your selected profile was removed, and your profile named Alpha has been selected.");
    EXPECT_TRUE (screen->successDialog.isVisible());
    EXPECT_EQ (screen->getSelectedProfileName(), "Alpha");
}

// The confirmation still opens for an only profile, as removeSelected() asserts; the refusal comes
// after the user has agreed.
TEST_F (ManageProfiles, TheOnlyProfileCannotBeRemoved)
{
    showWithProfiles ({ "Solo" });

    removeSelected();

    EXPECT_EQ (serviceProfileNames(), juce::StringArray ({ "Solo" }));
    EXPECT_EQ (shownError(),
               "This is your only profile, so it can't be removed. Please add another profile first and try again.");
    EXPECT_FALSE (screen->successDialog.isVisible());
}

TEST_F (ManageProfiles, AnAlreadyRemovedProfileOffersARefreshThatReloadsTheList)
{
    showWithProfiles ({ "Alpha", "Beta" });
    select (1);
    // Elsewhere the account changed: the profiles the screen lists are gone.
    service.set (LocalService::object ({ { "profiles", juce::Array<juce::var> { "Delta", "Epsilon" } } }));

    removeSelected();

    ASSERT_TRUE (screen->errorRefreshDialog.isVisible());
    EXPECT_EQ (screen->errorRefreshDialog.messageTextEditor.getText().trim(), "Your profile was already removed.");
    EXPECT_FALSE (screen->errorDialog.isVisible());
    saveSnapshot (*screen, "manage-profiles-already-removed");

    // Until this click the selector may still hold the old names; the link loads the account's
    // present list and closes the dialog.
    screen->errorRefreshDialog.linkButton.triggerClick();
    settle();
    EXPECT_EQ (selectorItems(), juce::StringArray ({ "Delta", "Epsilon" }));
    EXPECT_FALSE (screen->errorRefreshDialog.isVisible());
}

TEST_F (ManageProfiles, NoInTheConfirmationSendsNothing)
{
    showWithProfiles ({ "Alpha", "Beta" });
    const auto before = profileUpdates();

    screen->removeProfileButton.triggerClick();
    settle();
    // The helper removeSelected() always agrees, so the dialog is opened and declined by hand
    // here.
    screen->removeConfirmDialog.secondaryButton.triggerClick();
    settle();

    EXPECT_FALSE (screen->removeConfirmDialog.isVisible());
    EXPECT_FALSE (screen->hazeOverlay.isVisible());
    EXPECT_EQ (profileUpdates(), before);
}

TEST_F (ManageProfiles, NewProfileButtonFollowsTheProfilesLeft)
{
    showWithProfiles ({ "Alpha" });
    // Only a number above zero enables the button, and -1 counts as none left. The order takes the
    // button through both changes, from disabled to enabled and back.
    for (const auto& [left, enabled] : std::vector<std::pair<int, bool>> { { 0, false }, { 3, true }, { -1, false } })
    {
        writeState (appState, UserHRTFsLeft, left);
        settle();
        EXPECT_EQ (screen->newProfileButton.isEnabled(), enabled) << left;
        // JUCE keeps a component's alpha in 8 bits, so 0.5 comes back as 128 / 255, about 0.502.
        // The tolerance is one such step.
        EXPECT_NEAR (screen->newProfileButton.getAlpha(), enabled ? 1.0f : 0.5f, 1.0f / 255) << left;
    }
}

TEST_F (ManageProfiles, ErrorsAreShownOnlyWhileTheScreenShowsAndHidingClearsThem)
{
    writeState (appState, TEMP_ProfileUpdateErrorMessage, "Hidden error");
    settle();
    EXPECT_FALSE (screen->errorDialog.isVisible());

    showWithProfiles ({ "Alpha" });
    writeState (appState, TEMP_QRError, "QR trouble");
    settle();
    EXPECT_EQ (shownError(), "QR trouble");

    screen->setVisible (false);
    settle();
    EXPECT_FALSE (screen->errorDialog.isVisible());
    // Hiding empties the key as well as the dialog, so an old error is not there when the screen
    // is shown again.
    EXPECT_TRUE (appState[TEMP_ProfileUpdateErrorMessage].toString().isEmpty());
}

TEST_F (ManageProfiles, TheQROverlayShowsOnlyOverTheVisibleScreen)
{
    writeState (appState, TEMP_QRViewVisible, true);
    settle();
    EXPECT_FALSE (screen->qrSubmissionComponent.isVisible()) << "hidden screen";
    // Set back before the screen is shown, because a ValueTree tells its listeners only of a value
    // that differs; writing true over true later would go unnoticed.
    writeState (appState, TEMP_QRViewVisible, false);

    showWithProfiles ({ "Alpha" });
    writeState (appState, TEMP_QRViewVisible, true);
    // Waits for both, the end of the overlay's own request and its appearance, so that the checks
    // and the snapshot see its final state.
    ASSERT_TRUE (dispatchUntil ([this] { return ! screen->qrSubmissionComponent.isRequestInProgress()
                                                && screen->qrSubmissionComponent.isVisible(); }, 20000));
    settle();
    EXPECT_TRUE (screen->hazeOverlay.isVisible());
    EXPECT_EQ (screen->hazeOverlay.opacity, 0.6f);
    saveSnapshot (*screen, "manage-profiles-qr");

    writeState (appState, TEMP_QRViewVisible, false);
    settle();
    EXPECT_FALSE (screen->qrSubmissionComponent.isVisible());
    EXPECT_FALSE (screen->hazeOverlay.isVisible());
}
