// The frame every screen shares: what it holds, its texts in each language, its clicks, and window drags.
#include "screens/base/ViewBase.h"

#include "core/AppInfo.h"
#include "platform/system/DataFolder.h"
#include "state/AppKeys.h"

#include "BrowserStandIns.h"
#include "ChildProcess.h"
#include "LocalService.h"
#include "ScreenTestSupport.h"

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;

namespace
{
// The smallest concrete screen. It fills in its texts in its own constructor, so a test can read
// them without calling refreshTexts first.
class TestView : public ViewBase
{
public:
    explicit TestView (const juce::ValueTree& tree) : ViewBase (tree) { refreshTexts(); }
    juce::Rectangle<int> getPreferredSize() const override { return { 0, 0, 720, 512 }; }
};

/** A top-level component that records the mouse events handed to it. */
class RecordingWindow : public juce::Component
{
public:
    juce::StringArray events;
    void mouseDown (const juce::MouseEvent& e) override { record ("down", e); }
    void mouseDrag (const juce::MouseEvent& e) override { record ("drag", e); }
    void mouseUp (const juce::MouseEvent& e) override { record ("up", e); }

private:
    // Notes the component the event is addressed to and the position relative to it, so a
    // forwarded event that was converted on the way would read differently.
    void record (const char* kind, const juce::MouseEvent& e)
    {
        events.add (juce::String (kind) + " " + e.eventComponent->getName() + " " + e.getPosition().toString());
    }
};

// Builds a view of 720 by 512 in English for each test. State and translation are set before the
// view, because its constructor already reads the texts.
class ViewBaseTest : public GuiTest
{
protected:
    juce::ValueTree appState = createAppState();
    std::unique_ptr<TestView> view;

    void SetUp() override
    {
        GuiTest::SetUp();
        if (IsSkipped())
            return;
        writeState (appState, AppStateKeys::UILanguage, LanguageId::english);
        installTranslation (LanguageId::english);
        view = std::make_unique<TestView> (appState);
        view->setBounds (0, 0, 720, 512);
    }

    void TearDown() override
    {
        view = nullptr;
        // Tests here switch the language, so English is put back for whatever runs next.
        installTranslation (LanguageId::english);
    }

    // triggerClick only posts a message, so the button acts once the loop runs. The condition is
    // never true, which makes dispatchUntil run the loop for the full 50 ms.
    void click (juce::Button& button)
    {
        button.triggerClick();
        dispatchUntil ([] { return false; }, 50);
    }
};
} // namespace

TEST_F (ViewBaseTest, HoldsEveryMemberNamedWithHeaderAndFooterShownAndTheRestHidden)
{
    const std::pair<juce::Component*, const char*> visible[] = {
        { &view->closeWindowButton, "closeWindowButton" },     { &view->minimizeWindowButton, "minimizeWindowButton" },
        { &view->logoButton, "logoButton" },                   { &view->myAccountButton, "myAccountButton" },
        { &view->privacyPolicyButton, "privacyPolicyButton" }, { &view->termsButton, "termsButton" },
        { &view->helpFAQButton, "helpFAQButton" },             { &view->helpSupportButton, "helpSupportButton" },
        { &view->languageLabel, "languageLabel" },             { &view->languageSelector, "languageSelector" },
        { &view->appVersionLabel, "appVersionLabel" },
    };

    for (const auto& [component, name] : visible)
    {
        EXPECT_EQ (component->getName(), name);
        EXPECT_TRUE (component->isVisible()) << name;
        EXPECT_EQ (component->getParentComponent(), view.get()) << name;
    }

    EXPECT_EQ (view->qrSubmissionComponent.getName(), "qrSubmissionComponent");
    EXPECT_FALSE (view->qrSubmissionComponent.isVisible());
    EXPECT_FALSE (view->webView.isVisible());
    // Building a screen must not start a browser; the page component only knows its data folder so
    // far.
    EXPECT_FALSE (view->webView.hasBrowser());
    EXPECT_EQ (view->webView.getUserDataFolder(),
               juce::File (juce::String (platform::getCommonApplicationDataDirectory().string()))
                   .getChildFile (dataFolderRelativePath).getFullPathName());
}

TEST_F (ViewBaseTest, TitleStripButtonsAreTheRightmostSquaresOfTheTopStrip)
{
    // Counted from the right edge: 720 - 25 = 695 for closing, and 25 further left for minimizing.
    // The narrower view below gives 375 and 350 by the same rule.
    EXPECT_EQ (view->closeWindowButton.getBounds(), juce::Rectangle<int> (695, 0, 25, 25));
    EXPECT_EQ (view->minimizeWindowButton.getBounds(), juce::Rectangle<int> (670, 0, 25, 25));

    view->setBounds (0, 0, 400, 300);
    EXPECT_EQ (view->closeWindowButton.getBounds(), juce::Rectangle<int> (375, 0, 25, 25));
    EXPECT_EQ (view->minimizeWindowButton.getBounds(), juce::Rectangle<int> (350, 0, 25, 25));
}

TEST_F (ViewBaseTest, VersionLabelIsTheVersionAfterV)
{
    EXPECT_EQ (view->appVersionLabel.getText(), "v 2.3.0.7");
    // Both start as the opposite of what is expected, so the checks cannot pass on values that
    // were never set.
    bool self = true, children = false;
    view->appVersionLabel.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
}

TEST_F (ViewBaseTest, TextsInEnglish)
{
    EXPECT_EQ (view->myAccountButton.getButtonText(), getLocalisedText ("my_account_txt"));
    EXPECT_EQ (view->helpFAQButton.getButtonText(), toUpperCaseWithAccents (getLocalisedText ("help_txt")));
    EXPECT_EQ (view->helpSupportButton.getButtonText(), toUpperCaseWithAccents (getLocalisedText ("email_support_btn_txt")));
    EXPECT_EQ (view->privacyPolicyButton.getButtonText(), toUpperCaseWithAccents (getLocalisedText ("footer_policy_txt")));
    EXPECT_EQ (view->termsButton.getButtonText(), toUpperCaseWithAccents (getLocalisedText ("footer_terms_txt")));
    // From here on the texts are written out, which also catches a missing or changed translation
    // that a lookup on both sides would hide.
    EXPECT_EQ (view->languageLabel.getText(), "LANGUAGE");
    EXPECT_EQ (view->qrSubmissionComponent.headlineLabel.getText(), "SCAN THIS QR CODE");
    EXPECT_EQ (view->qrSubmissionComponent.helpGeneralButton.getButtonText(), "HELP");
    EXPECT_EQ (view->qrSubmissionComponent.helpSubmitButton.getButtonText(), "WATCH VIDEO");
    EXPECT_EQ (view->qrSubmissionComponent.nextButton.getButtonText(), "NEXT");
    EXPECT_EQ (view->qrSubmissionComponent.webAppButton.getButtonText(), "TRY ON WEB");
    EXPECT_EQ (view->qrSubmissionComponent.infoTextEditor.getText(),
               "Scan this QR code with your phone's camera to make your Personalized HRTF");
    EXPECT_EQ (view->qrSubmissionComponent.statusEditor.getText(), "QR Code Loading");
}

TEST_F (ViewBaseTest, LanguageSelectorListsTheFiveLanguagesInTheirOwnNames)
{
    ASSERT_EQ (view->languageSelector.getNumItems(), 5);
    // The item ids are the language ids that the state stores, counted from 1, while the index
    // counts from 0. The last name is split into two literals because a hexadecimal escape takes
    // in every hex digit after it, and the A that follows would become part of it.
    const std::pair<int, juce::String> items[] = {
        { 1, "ENGLISH" },
        { 2, juce::String (juce::CharPointer_UTF8 ("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e")) },
        { 3, juce::String (juce::CharPointer_UTF8 ("ESPA\xc3\x91OL")) },
        { 4, "DEUTSCH" },
        { 5, juce::String (juce::CharPointer_UTF8 ("FRAN\xc3\x87" "AIS")) },
    };

    for (int index = 0; index < 5; ++index)
    {
        EXPECT_EQ (view->languageSelector.getItemId (index), items[index].first);
        EXPECT_EQ (view->languageSelector.getItemText (index), items[index].second);
    }

    // refreshTexts brings the selection in line with "UILanguage".
    EXPECT_TRUE (dispatchUntil ([&] { return view->languageSelector.getSelectedId() == 1; }));
}

TEST_F (ViewBaseTest, ChoosingALanguageWritesItsIdAndEveryTextFollowsWhileTheItemsStay)
{
    // The selection arrives through the message loop. Without this wait, choosing 1 below could
    // still be a real change and break the check that nothing is written.
    dispatchUntil ([&] { return view->languageSelector.getSelectedId() == 1; });
    const auto englishAccount = view->myAccountButton.getButtonText();
    // A lambda called on the spot: it copies the names before any language change, to compare with
    // later.
    const auto englishItems = [&]
    {
        juce::StringArray texts;
        for (int i = 0; i < view->languageSelector.getNumItems(); ++i)
            texts.add (view->languageSelector.getItemText (i));
        return texts;
    }();

    // Counts the writes that really change the language key; other keys add 0.
    struct ChangeCounter : juce::ValueTree::Listener
    {
        int changes = 0;
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key) override
        {
            changes += key == AppStateKeys::UILanguage;
        }
    } counter;
    appState.addListener (&counter);

    // The language already chosen: nothing is written.
    view->languageSelector.setSelectedId (1, juce::sendNotificationSync);
    EXPECT_EQ (counter.changes, 0);

    // Every entry differs from the one before, starting from English, so each choice changes the
    // state exactly once and the total is five. The last one returns to English.
    for (int language : { 4, 2, 3, 5, 1 })
    {
        view->languageSelector.setSelectedId (language, juce::sendNotificationSync);
        // The type is checked apart from the value, because the cast in the next check would also
        // accept a number kept as text.
        EXPECT_TRUE (appState[AppStateKeys::UILanguage].isInt());
        EXPECT_EQ ((int) appState[AppStateKeys::UILanguage], language);

        // The application's reaction to the key: the new translation, then every screen's refreshTexts.
        installTranslation (language);
        view->refreshTexts();
        // Gives a delayed update of the selector time to arrive, so the checks below would notice
        // one that moved the selection back.
        dispatchUntil ([] { return false; }, 30);

        EXPECT_EQ (view->myAccountButton.getButtonText(), getLocalisedText ("my_account_txt")) << language;
        EXPECT_EQ (view->qrSubmissionComponent.statusEditor.getText(), getLocalisedText ("qr_loading_txt")) << language;
        EXPECT_EQ (view->languageSelector.getSelectedId(), language);

        for (int i = 0; i < englishItems.size(); ++i)
            EXPECT_EQ (view->languageSelector.getItemText (i), englishItems[i]);
    }

    // German is installed without the selector, so the count must stay at five. The text has to
    // differ from the English one, since the loop compares only with lookups and would pass if all
    // translations were the same.
    installTranslation (LanguageId::german);
    view->refreshTexts();
    EXPECT_NE (view->myAccountButton.getButtonText(), englishAccount);
    EXPECT_EQ (counter.changes, 5);
    // The tree keeps a plain pointer to the listener and outlives this local object, so it has to
    // be removed before the test ends.
    appState.removeListener (&counter);
}

TEST_F (ViewBaseTest, LinksAreReadAtTheClickAndOnlyWebAddressesOpen)
{
    BrowserRecorder browser;
    writeState (appState, AppStateKeys::TessaryLink, "https://product.example/a");
    writeState (appState, AppStateKeys::TermsLink, "http://terms.example/b");
    // Not a web address: the click on the policy button must open nothing, which is why this one
    // is missing from the expected list.
    writeState (appState, AppStateKeys::PolicyLink, "file:///etc/passwd");

    click (view->logoButton);
    click (view->termsButton);
    click (view->privacyPolicyButton);

    // Changed after the view was built and already clicked once, so a link remembered from earlier
    // would open the old address again.
    writeState (appState, AppStateKeys::TessaryLink, "https://product.example/updated");
    click (view->logoButton);

    const std::vector<std::string> expected { "https://product.example/a", "http://terms.example/b",
                                              "https://product.example/updated" };
    // Addresses are recorded some time after the click, hence the wait for the expected number.
    // The further 200 ms give an unwanted fourth one the chance to show up.
    EXPECT_TRUE (eventually ([&] { return browser.addresses().size() >= expected.size(); }, std::chrono::seconds (10)));
    dispatchUntil ([] { return false; }, 200);
    auto opened = browser.addresses();
    // Both lists are sorted because the order in which the addresses are recorded is not part of
    // what is tested.
    std::sort (opened.begin(), opened.end());
    auto sortedExpected = expected;
    std::sort (sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ (opened, sortedExpected);
}

TEST_F (ViewBaseTest, TheLogoAndTheQrWindowsLinksSayWhenTheBrowserCannotOpenThem)
{
    const struct
    {
        const char* name;
        juce::Button& button;
        juce::Identifier key;
    } links[] {
        { "logo", view->logoButton, AppStateKeys::TessaryLink },
        { "QR help", view->qrSubmissionComponent.helpGeneralButton, AppStateKeys::HelpQRLink },
        { "QR video", view->qrSubmissionComponent.helpSubmitButton, AppStateKeys::WatchButtonLink },
    };
    // What the opener does in each case: absent altogether, ending with a failure code, ending
    // with 0, or killed by a signal and so ending without an exit code. Only the 0 counts as
    // opened.
    const struct
    {
        const char* name;
        std::optional<std::string> opener;
        bool shown;
    } openers[] {
        { "no opener", std::nullopt, true },
        { "no browser configured", "exit 3", true },
        { "the browser opens it", "exit 0", false },
        { "the opener is killed", "kill -KILL $$", true },
    };

    for (const auto& link : links)
    {
        // Each link gets its own address, with spaces replaced: "QR help" ends in QR-help?b=c. A
        // button that read the wrong key would show another address, and the query shows that the
        // address is passed on whole.
        const juce::String address ("https://product.example/" + juce::String (link.name).replaceCharacter (' ', '-') + "?b=c");
        writeState (appState, link.key, address);

        for (const auto& c : openers)
        {
            SCOPED_TRACE (std::string (link.name) + ", " + c.name);
            // The dialog may still be open from the case before, which would make a silent failure
            // look like a reported one.
            view->linkFailureDialog.setVisible (false);
            OpenerOnPath path (c.opener);
            StandardErrorCapture standardError;
            link.button.triggerClick();
            // The outcome is known only after the opener has ended. The capture and the changed
            // path live until the end of this round, so both still cover that moment.
            waitForLinkOpening (*view);

            EXPECT_EQ (view->linkFailureDialog.isVisible(), c.shown);
            // The dialog and the line on standard error go together: both appear on failure and
            // neither on success.
            EXPECT_EQ (juce::String (standardError.text()).startsWith ("Could not open " + address + " in the browser: "), c.shown);
            if (c.shown)
            {
                EXPECT_EQ (view->linkFailureDialog.addressEditor.getText(), address);
            }
        }
    }
}

TEST_F (ViewBaseTest, MouseEventsGoToTheWindowAndTheVersionLabelLetsThemThrough)
{
    RecordingWindow window;
    window.setName ("window");
    window.addAndMakeVisible (*view);

    const auto labelCentre = juce::Point<int> (300, 480);
    // Placed so that its centre is (300, 480). The search at that point must return the view
    // behind it, since the label takes no clicks.
    view->appVersionLabel.setBounds (260, 470, 80, 20);
    EXPECT_EQ (view->getComponentAt (labelCentre), view.get());

    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    // The events are built by hand and passed straight to the view, so no real pointer or visible
    // window is needed.
    const juce::MouseEvent down (source, labelCentre.toFloat(), juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, view.get(), view.get(), now, labelCentre.toFloat(), now, 1, false);
    view->mouseDown (down);
    view->mouseDrag (down.withNewPosition (juce::Point<float> (310.0f, 490.0f)));
    view->mouseUp (down.withNewPosition (juce::Point<float> (310.0f, 490.0f)));

    // The two spaces come from the empty name of the view, which stays the component of the event.
    // The positions are also the view's own, so the events are handed on unchanged.
    EXPECT_EQ (window.events, juce::StringArray ({ "down  300, 480", "drag  310, 490", "up  310, 490" }));

    // A view that is its own top-level component forwards nothing.
    window.removeChildComponent (view.get());
    // Without a parent the view is its own top-level component, and forwarding would only lead
    // back to itself. The count stays at the three events from before.
    view->mouseDown (down);
    EXPECT_EQ (window.events.size(), 3);
}

TEST_F (ViewBaseTest, ReadOnlyEditorIsStaticClickThroughText)
{
    WrappedTextEditor editor;
    ViewBase::setUpReadOnlyEditor (editor);
    EXPECT_TRUE (editor.isReadOnly());
    EXPECT_TRUE (editor.isMultiLine());
    EXPECT_TRUE (editor.isPopupMenuEnabled() == false);
    EXPECT_FALSE (editor.isCaretVisible());
    // Set to the opposite of the expected values, so the call has to write both.
    bool self = true, children = false;
    editor.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
}

TEST_F (ViewBaseTest, TitleStripButtonsOutsideADocumentWindowDoNothing)
{
    // The view here has no window around it that could be closed or minimized. The test passes if
    // both clicks are handled without a crash.
    click (view->closeWindowButton);
    click (view->minimizeWindowButton);
    SUCCEED();
}

// Adds the local service and a data folder of its own. These members are constructed before SetUp
// runs, so the environment variable is already set when the view is built. The folder is declared
// before the variable that takes its path, and so also outlives it.
class ViewBaseAccountLink : public ViewBaseTest
{
protected:
    LocalService service;
    TemporaryDirectory dataRoot;
    ScopedEnvironment dataFolder { "TESSARY_DATA_ROOT", dataRoot.path().string() };

    void SetUp() override
    {
        ViewBaseTest::SetUp();
        if (IsSkipped())
            return;
        service.useForThisProcess();
        // The log starts empty, so the counts below cover only what the test itself causes.
        service.clearLog();
    }

    int serviceRequests() const { return service.requests().size(); }
};

TEST_F (ViewBaseAccountLink, OnTheAccountScreenItDoesNothing)
{
    setViewState (appState, ViewId::account);
    // Set so that the test can tell whether the click used it up: on the account screen it must
    // still be true afterwards.
    writeState (appState, AppStateKeys::TEMP_SkipServerCallsOnAppNavigation, true);

    click (view->myAccountButton);
    // Time for a request or a change of screen that should not happen to become visible before the
    // checks.
    dispatchUntil ([] { return false; }, 200);

    EXPECT_EQ ((int) appState[AppStateKeys::ViewState], ViewId::account);
    EXPECT_TRUE ((bool) appState[AppStateKeys::TEMP_SkipServerCallsOnAppNavigation]);
    EXPECT_EQ (serviceRequests(), 0);
}

TEST_F (ViewBaseAccountLink, TheSkipFlagSkipsTheServiceOnceAndTheNextClickAsksIt)
{
    setViewState (appState, ViewId::confirmation);
    writeState (appState, AppStateKeys::TEMP_SkipServerCallsOnAppNavigation, true);

    click (view->myAccountButton);
    ASSERT_TRUE (dispatchUntil ([&] { return (int) appState[AppStateKeys::ViewState] == ViewId::account; }));
    // The flag is good for one navigation only and is cleared by it.
    EXPECT_FALSE ((bool) appState[AppStateKeys::TEMP_SkipServerCallsOnAppNavigation]);
    EXPECT_EQ ((int) appState[AppStateKeys::PrevViewState], ViewId::confirmation);
    EXPECT_EQ (serviceRequests(), 0);

    // Leaves the account screen first, because a click there does nothing. The flag is not set
    // again, so this click has to ask the service.
    setViewState (appState, ViewId::webPage);
    click (view->myAccountButton);
    // Longer than the default wait, because the screen changes only after the service has been
    // asked.
    ASSERT_TRUE (dispatchUntil ([&] { return (int) appState[AppStateKeys::ViewState] == ViewId::account; }, 20000));
    EXPECT_EQ ((int) appState[AppStateKeys::PrevViewState], ViewId::webPage);
    EXPECT_EQ (service.requestsTo ("status-check/v1.0").size(), 1);
    EXPECT_GE (service.requestsTo ("v1.0/resources").size(), 1);

    // The replies went into the application's own tree.
    EXPECT_TRUE (appState[AppStateKeys::ProfileArray].isArray());
}
