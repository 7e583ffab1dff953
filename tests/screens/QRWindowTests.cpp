// The QR onboarding window on a screen's base, against the local service: its layout, the placeholder, the
// close button's two presses, the warnings, the request and what the window shows of it, and the completion
// that a finished onboarding on the phone brings.
#include "screens/base/ViewBase.h"

#include "flows/FlowHooks.h"
#include "flows/StatusCheckFlows.h"
#include "ui/layout/LayoutRectangles.h"
#include "ui/styles/DialogStyles.h"

#include "LocalService.h"
#include "ScreenTestSupport.h"

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;
using namespace AppStateKeys;

namespace
{
// The smallest screen that owns a QR window: ViewBase brings the window, and this class gives it
// texts, style and a size.
class TestView : public ViewBase
{
public:
    // The texts are filled in here, so the translation has to be installed before a view is built.
    explicit TestView (const juce::ValueTree& tree) : ViewBase (tree)
    {
        refreshTexts();
        styleQRWindow (appState, qrSubmissionComponent);
    }

    juce::Rectangle<int> getPreferredSize() const override { return { 0, 0, 720, 512 }; }
};

// Gives each test a local service, a data folder of its own and a fresh state tree, with the
// window laid out but hidden. Members are destroyed in reverse order, so the view goes before the
// state, folder and service it works with.
class QRWindow : public GuiTest
{
protected:
    LocalService service;
    TemporaryDirectory dataRoot;
    // Built from `dataRoot`, so it must be declared after it.
    ScopedEnvironment dataFolder { "TESSARY_DATA_ROOT", (dataRoot.path() / "data").string() };
    juce::ValueTree appState = createAppState();
    std::unique_ptr<TestView> view;

    // Valid between a SetUp() that was not skipped and TearDown(); outside that, `view` is null.
    QRWindowComponent& window() const { return view->qrSubmissionComponent; }

    void SetUp() override
    {
        GuiTest::SetUp();
        // A skip in the base leaves `view` null, which TearDown() allows for.
        if (IsSkipped())
            return;
        // Comes before the view is built, so that nothing the window sends can go to another
        // address.
        service.useForThisProcess();
        installTranslation (LanguageId::english);
        writeState (appState, UILanguage, LanguageId::english);
        view = std::make_unique<TestView> (appState);
        view->setBounds (0, 0, 720, 512);
        view->setVisible (true);
        window().setBounds (qrWindowBounds());
    }

    // The order matters: hide the window, let the workers end, deliver the messages still queued,
    // and only then delete the view those messages may concern.
    void TearDown() override
    {
        if (view != nullptr)
            window().setVisible (false);
        EXPECT_TRUE (waitForFlowWorkers (30000));
        // A condition that is never true makes this run the message loop for the full 50 ms.
        dispatchUntil ([] { return false; }, 50);
        view = nullptr;
    }

    // A failed ASSERT leaves this function but not the calling test, which runs on without a
    // session and is still reported as failed.
    void startSession() { ASSERT_EQ (obtainOnboardSessionId (appState), ServiceResultCode::Ok); }

    /** Shows the window as a screen's show call does and waits until its request has ended. */
    bool showAndWaitForRequest()
    {
        window().setVisible (true);
        // False means the request was still running after 20 seconds. True says nothing of its
        // result: a refused or dropped request ends as well.
        return dispatchUntil ([this] { return ! window().isRequestInProgress(); }, 20000);
    }

    // Read from the controls: a failure leaves the status text visible and the next button
    // disabled.
    bool codeShows() const { return ! window().statusEditor.isVisible() && window().nextButton.isEnabled(); }
};
} // namespace

TEST_F (QRWindow, LayoutAt397By204)
{
    auto& w = window();
    // Centred in the 720 by 512 view: (720 - 397) / 2 is 161 rounded down, and (512 - 204) / 2 is
    // 154.
    EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (161, 154, 397, 204));
    EXPECT_EQ (w.closeButton.getBounds(), juce::Rectangle<int> (359, 18, 25, 25));
    EXPECT_EQ (w.helpGeneralButton.getRight(), 349) << "10 px left of the close button";
    EXPECT_EQ (w.helpGeneralButton.getY(), 18);
    // The headline grows evenly around (14, 20, 299, 23) to the height its font needs with room for accents.
    EXPECT_EQ (w.headlineLabel.getBounds().withY (0).withHeight (0), juce::Rectangle<int> (14, 0, 299, 0));
    EXPECT_GE (w.headlineLabel.getHeight(), 23);
    EXPECT_NEAR (w.headlineLabel.getBounds().toFloat().getCentreY(), 20.0f + 23.0f / 2.0f, 0.5f);
    EXPECT_EQ (w.qrImage.getBounds(), juce::Rectangle<int> (12, 62, 122, 122));
    // These are the bounds before any outcome: the bottom, 93 + 122 = 215, lies below the image's
    // 184. Once a failure text is applied, the editor has to fit inside the image's frame.
    EXPECT_EQ (w.statusEditor.getBounds(), juce::Rectangle<int> (12, 93, 122, 122));
    EXPECT_EQ (w.infoTextEditor.getPosition(), juce::Point<int> (143, 100));
    EXPECT_EQ (w.infoTextEditor.getWidth(), 228);
    EXPECT_EQ (w.infoTextEditor.getHeight(), w.infoTextEditor.getTextHeight());

    // 30 below the text's top would be 130; the English text's two lines, spaced as their face asks, end at 128,
    // and the buttons keep 4 below them.
    EXPECT_EQ (w.infoTextEditor.getBottom(), 128);
    constexpr int buttonRowTop = 132;
    // The buttons differ in type, so the casts give the list one element type.
    for (const juce::Component* button : { (juce::Component*) &w.helpSubmitButton, (juce::Component*) &w.nextButton })
    {
        EXPECT_EQ (button->getY(), buttonRowTop) << button->getName();
        EXPECT_EQ (button->getHeight(), 18) << button->getName();
    }
    EXPECT_EQ (w.helpSubmitButton.getX(), 143);
    EXPECT_GE (w.helpSubmitButton.getWidth(), 80) << "at least 80 wide";
    EXPECT_GE (w.nextButton.getWidth(), 80);
    EXPECT_EQ (w.nextButton.getX(), w.helpSubmitButton.getRight() + 10) << "the row grows rather than shrink them";

    // In English the web-app button has no room after the next button and starts a row below.
    EXPECT_EQ (w.webAppButton.getPosition(), juce::Point<int> (143, buttonRowTop + 18 + 6));
    EXPECT_EQ (w.webAppButton.getHeight(), 18);
    EXPECT_GE (w.webAppButton.getWidth(), 80);
    EXPECT_LE (w.webAppButton.getBottom(), 204 - 10);
    // The animation is 15 high and starts 7 above the row's middle at 141, so it spans 134 to 149.
    EXPECT_EQ (w.qrAnimation.getBounds(), juce::Rectangle<int> (w.nextButton.getRight() + 4, buttonRowTop + 9 - 7, 15, 15));
}

TEST_F (QRWindow, ButtonsStayBelowTheTextAndInsideThePanelInEveryLanguage)
{
    auto& w = window();
    for (const auto language : { LanguageId::english, LanguageId::japanese, LanguageId::spanish, LanguageId::german,
                                 LanguageId::french })
    {
        // The translation is replaced before the texts are fetched again, and the style is applied
        // to the new texts. SetUp() puts English back for the next test.
        installTranslation (language);
        writeState (appState, UILanguage, language);
        view->refreshTexts();
        styleQRWindow (appState, w);
        // The button is hidden until a request fails; shown here, it takes part in the layout
        // being checked.
        w.webAppButton.setVisible (true);
        // Called directly because the window's bounds do not change, so no resize would come by
        // itself.
        w.resized();
        SCOPED_TRACE (language);

        // The text runs as many lines as its translation takes; the buttons come after its last line.
        EXPECT_GE (w.helpSubmitButton.getY(), w.infoTextEditor.getBottom());
        EXPECT_EQ (w.nextButton.getY(), w.helpSubmitButton.getY());
        for (auto* button : { &w.helpSubmitButton, static_cast<juce::TextButton*> (&w.nextButton), &w.webAppButton })
        {
            // Leaves a margin of 2 px to the panel's edge on each side.
            EXPECT_TRUE (w.getLocalBounds().reduced (2).contains (button->getBounds())) << button->getName();
            EXPECT_GE (button->getWidth(), button->getLookAndFeel().getTextButtonWidthToFitText (*button, 18))
                << button->getName() << " \"" << button->getButtonText() << "\" shows whole";
        }
        EXPECT_FALSE (w.webAppButton.getBounds().intersects (w.nextButton.getBounds()));
        EXPECT_FALSE (w.webAppButton.getBounds().intersects (w.helpSubmitButton.getBounds()));
    }
}

TEST_F (QRWindow, AFailureTextSitsOnThePlaceholderWithoutItsIcon)
{
    auto& w = window();
    // The picture is 228 by 228, so (114, 114) is its middle, where the icon lies; (242, 242, 242)
    // is the placeholder's ground.
    const auto centre = [&] { return w.qrImage.getImage().getPixelAt (114, 114); };
    EXPECT_NE (centre(), juce::Colour (242, 242, 242)) << "the placeholder's icon";

    // An outcome made by hand and applied directly, so this test needs neither a session nor a
    // request.
    QRRequestOutcome failed;
    failed.statusText = getLocalisedText ("QR_500_1");
    failed.offerWebApp = true;
    w.applyRequestOutcome (failed);
    EXPECT_EQ (centre(), juce::Colour (242, 242, 242));
    EXPECT_EQ (w.qrImage.getImage().getPixelAt (0, 0), w.getPlaceholderImage().getPixelAt (0, 0)) << "the frame stays";
    EXPECT_TRUE (w.qrImage.getBounds().reduced (4).contains (w.statusEditor.getBounds())) << "the text stays inside the frame";
}

TEST_F (QRWindow, StartsHiddenWithThePlaceholderAndItsChildren)
{
    auto& w = window();
    EXPECT_FALSE (w.isVisible());
    EXPECT_EQ (w.getPlaceholderImage().getWidth(), 228);
    EXPECT_EQ (w.getPlaceholderImage().getHeight(), 228);
    EXPECT_EQ (w.getPlaceholderImage().getPixelAt (0, 0), juce::Colour (242, 242, 242));
    // Still ground at mid height, 40 px in: the icon does not reach this far from the middle.
    EXPECT_EQ (w.getPlaceholderImage().getPixelAt (40, 114), juce::Colour (242, 242, 242));
    EXPECT_EQ (w.qrImage.getImage().getPixelAt (0, 0), juce::Colour (242, 242, 242));
    EXPECT_FALSE (w.webAppButton.isVisible());
    EXPECT_FALSE (w.qrAnimation.isVisible());
    EXPECT_EQ (w.qrAnimation.getFillColour(), juce::Colours::black);
    for (const auto* editor : { &w.infoTextEditor, &w.statusEditor })
    {
        // Both start true, so the check fails unless the editor really reports false for each.
        bool self = true, children = true;
        editor->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self || children) << "text blocks take no clicks";
    }
}

TEST_F (QRWindow, ClosingTakesTwoPressesAndLeavesTheManagementScreenWhereItIs)
{
    struct Case
    {
        int viewBefore, viewAfter;
    };
    // From manageProfiles the closing keeps the screen; from confirmation it leads to account. The
    // second round relies on the first having cleared the exit warning, or its first press would
    // count as the second.
    for (const auto& c : { Case { ViewId::manageProfiles, ViewId::manageProfiles }, Case { ViewId::confirmation, ViewId::account } })
    {
        writeState (appState, ViewState, c.viewBefore);
        writeState (appState, TEMP_QRViewVisible, true);
        // Puts a next warning up, so that the first press has one to take down.
        window().showNextWarning (true);

        window().closeButton.triggerClick();
        // triggerClick() only posts the click, so messages must run before its effect can be seen.
        // A timeout is reported by the expectations that follow.
        dispatchUntil ([this] { return (bool) appState[TEMP_QRExitWarningVisible]; });
        EXPECT_TRUE ((bool) appState[TEMP_QRExitWarningVisible]);
        EXPECT_FALSE ((bool) appState[TEMP_QRDialogMessageVisible]) << "the next warning goes";
        EXPECT_TRUE ((bool) appState[TEMP_QRViewVisible]);

        window().closeButton.triggerClick();
        dispatchUntil ([this] { return ! (bool) appState[TEMP_QRViewVisible]; });
        EXPECT_FALSE ((bool) appState[TEMP_QRViewVisible]);
        EXPECT_FALSE ((bool) appState[TEMP_QRExitWarningVisible]);
        EXPECT_EQ ((int) appState[ViewState], c.viewAfter);
    }
}

TEST_F (QRWindow, WarningsExcludeEachOtherAndTheExitWarningTakesTheNextWarningDown)
{
    window().showNoImageWarning (true);
    // Both warnings write their text to the same state value, so one replaces the other.
    EXPECT_EQ (appState[TEMP_QRDialogMessage].toString(), "Please submit your ear image to complete your Tessary profile.");
    EXPECT_TRUE ((bool) appState[TEMP_QRDialogMessageVisible]);
    EXPECT_TRUE (window().isNoImageWarningVisible());

    window().showNextWarning (true);
    // The three escaped bytes are the UTF-8 form of the curly apostrophe; CharPointer_UTF8 makes
    // JUCE read them as one character.
    EXPECT_EQ (appState[TEMP_QRDialogMessage].toString(),
               juce::CharPointer_UTF8 ("We haven\xe2\x80\x99t detected your ear image yet, please scan the QR code to proceed."));
    EXPECT_TRUE (window().isNextWarningVisible());
    EXPECT_FALSE (window().isNoImageWarningVisible());

    // A write to the state is enough: the window reacts to the change itself, before the next line
    // and without messages being run.
    writeState (appState, TEMP_QRExitWarningVisible, true);
    EXPECT_FALSE (window().isNextWarningVisible());
    EXPECT_FALSE ((bool) appState[TEMP_QRDialogMessageVisible]);
}

TEST (QRWindowWebApp, LanguageCodes)
{
    // A number that stands for no known language gives an empty code.
    const std::vector<std::pair<int, juce::String>> cases { { 1, "en-US" }, { 2, "ja-JP" }, { 3, "es" }, { 4, "de" },
                                                            { 5, "fr" }, { 99999999, "" }, { 0, "" } };
    for (const auto& [language, code] : cases)
        EXPECT_EQ (getWebAppLanguageCode (language), code) << language;
}

TEST_F (QRWindow, ShowingFetchesTheCodeFromTheService)
{
    startSession();
    ASSERT_TRUE (showAndWaitForRequest());
    // The end of the request and the code being on show are waited for separately, since the first
    // also holds for a failed request.
    ASSERT_TRUE (dispatchUntil ([this] { return codeShows(); }));

    EXPECT_EQ (service.requestsTo ("qr-code-generator/v1.0").size(), 1);
    EXPECT_GE (service.requestsTo ("status-check/v1.0").size(), 1) << "the status check on showing";
    EXPECT_NE (window().qrImage.getImage().getPixelAt (0, 0), juce::Colour (242, 242, 242)) << "the code replaced the placeholder";
    EXPECT_FALSE (window().webAppButton.isVisible());
    // The link comes with the reply that brought the code and is kept in the state.
    EXPECT_EQ (appState[WatchButtonLink].toString(), juce::String (service.url ("pages/instructions")));
    EXPECT_TRUE (appState[TEMP_QRError].toString().isEmpty());
    saveSnapshot (*view, "qr-window-code");

    // Hidden, it goes back to its loading look.
    window().setVisible (false);
    EXPECT_EQ (window().qrImage.getImage().getPixelAt (0, 0), juce::Colour (242, 242, 242));
    EXPECT_TRUE (window().statusEditor.getText().isEmpty());
}

TEST_F (QRWindow, ARefusedRequestOffersTheWebAppAndReopeningAsksAgain)
{
    startSession();
    // With "times" at 1 the refusal is used up by the first request, so reopening the window gets
    // a code.
    service.fail ({ { "endpoint", "qr-code-generator/v1.0" }, { "mode", "codes" }, { "status_code", 403 }, { "times", 1 } });

    ASSERT_TRUE (showAndWaitForRequest());
    ASSERT_TRUE (dispatchUntil ([this] { return window().webAppButton.isVisible(); }));
    EXPECT_EQ (window().statusEditor.getText(), "Unexpected error. Please contact support@kavrel.example.");
    EXPECT_TRUE (window().statusEditor.isVisible());
    EXPECT_FALSE (window().nextButton.isEnabled());
    saveSnapshot (*view, "qr-window-refused");

    window().setVisible (false);
    ASSERT_TRUE (showAndWaitForRequest());
    EXPECT_TRUE (dispatchUntil ([this] { return codeShows(); }));
    EXPECT_FALSE (window().webAppButton.isVisible());
    EXPECT_EQ (service.requestsTo ("qr-code-generator/v1.0").size(), 2);
}

TEST_F (QRWindow, NoReplyShowsTheRetryTextAndTheConnectionError)
{
    startSession();
    service.fail ({ { "endpoint", "qr-code-generator/v1.0" }, { "mode", "drop" } });

    ASSERT_TRUE (showAndWaitForRequest());
    ASSERT_TRUE (dispatchUntil ([this] { return window().webAppButton.isVisible(); }));
    // The two texts go to different places: the retry text into the window, the connection error
    // into the state.
    EXPECT_EQ (window().statusEditor.getText(), "Error generating QR code. Please wait and try again.");
    EXPECT_TRUE (appState[TEMP_QRError].toString().startsWith ("Please check your internet connection"));
}

TEST_F (QRWindow, ShowingAgainWhileARequestRunsStartsNoSecondOne)
{
    startSession();
    // The delay of 1500 ms keeps the first request running while the window is hidden and shown
    // again.
    service.fail ({ { "endpoint", "qr-code-generator/v1.0" }, { "mode", "slow" }, { "delay_ms", 1500 } });

    window().setVisible (true);
    window().setVisible (false);
    window().setVisible (true);
    // Confirms that the overlap really happened; without it a single request would prove nothing.
    ASSERT_TRUE (window().isRequestInProgress());
    // The request begun before hiding still delivers its code to the window shown again.
    ASSERT_TRUE (dispatchUntil ([this] { return codeShows(); }, 20000));
    EXPECT_EQ (service.requestsTo ("qr-code-generator/v1.0").size(), 1);
}

TEST_F (QRWindow, NextWithoutANewProfilePollsAndWarnsAndAFinishedOnboardingCompletesOnce)
{
    startSession();
    writeState (appState, ViewState, ViewId::account);
    writeState (appState, TEMP_QRViewVisible, true);
    ASSERT_TRUE (showAndWaitForRequest());
    ASSERT_TRUE (dispatchUntil ([this] { return codeShows(); }));

    // The phone has not finished: a press polls and raises the next warning.
    const auto checksBefore = service.requestsTo ("status-check/v1.0").size();
    window().pollForNewProfile();
    // The count has risen as soon as the call returns, so the poll asks the service before
    // returning.
    EXPECT_EQ (service.requestsTo ("status-check/v1.0").size(), checksBefore + 1);
    EXPECT_FALSE (window().isNewProfileFound());

    window().nextButton.triggerClick();
    ASSERT_TRUE (dispatchUntil ([this] { return window().isNextWarningVisible(); }));
    EXPECT_TRUE ((bool) appState[TEMP_QRDialogMessageVisible]);

    // The phone finishes; the next poll finds the profile, fetches it and shows the confirmation screen.
    const auto profile = service.phoneFinishedOnboarding ("Ann");
    window().pollForNewProfile();
    EXPECT_TRUE (window().isNewProfileFound());
    // From finding the profile until the confirmation screen appears, both buttons are locked and
    // the animation runs, so the user can neither poll again nor close the window.
    EXPECT_FALSE (window().nextButton.isEnabled());
    EXPECT_FALSE (window().closeButton.isEnabled());
    EXPECT_TRUE (window().qrAnimation.isVisible());
    EXPECT_FALSE ((bool) appState[TEMP_QRDialogMessageVisible]);

    ASSERT_TRUE (dispatchUntil ([this] { return (int) appState[ViewState] == ViewId::confirmation; }, 30000));
    EXPECT_FALSE ((bool) appState[TEMP_QRViewVisible]);
    EXPECT_EQ (appState[CurrentHRTFImageID].toString(), profile["img_id"].toString());
    EXPECT_TRUE (appState[ProfileArray].getArray() != nullptr && appState[ProfileArray].getArray()->size() == 2);

    // Once: a further poll finds nothing new to finish.
    const auto pulls = service.requestsTo ("pull-client/v1.1").size();
    // Back to account, so that a second completion would show as another jump to confirmation.
    writeState (appState, ViewState, ViewId::account);
    window().pollForNewProfile();
    ASSERT_TRUE (waitForFlowWorkers (30000));
    // Gives a wrongly started completion time to reach the screen before its absence is checked.
    dispatchUntil ([] { return false; }, 100);
    EXPECT_EQ ((int) appState[ViewState], ViewId::account);
    EXPECT_EQ (service.requestsTo ("pull-client/v1.1").size(), pulls);
}

TEST_F (QRWindow, ACompletionWithoutTheHrtfFileStaysOnTheScreen)
{
    startSession();
    writeState (appState, ViewState, ViewId::manageProfiles);
    writeState (appState, TEMP_QRViewVisible, true);
    ASSERT_TRUE (showAndWaitForRequest());
    // Set after the code has arrived, so the failure hits the file fetched on completion.
    service.fail ({ { "endpoint", "files/hrtf" }, { "mode", "codes" }, { "http_status", 404 } });

    service.phoneFinishedOnboarding ("Ann");
    window().pollForNewProfile();
    ASSERT_TRUE (window().isNewProfileFound());
    // The window closes although the file is missing; what differs from a full completion is that
    // the confirmation screen does not follow.
    ASSERT_TRUE (dispatchUntil ([this] { return ! (bool) appState[TEMP_QRViewVisible]; }, 60000));
    // Waits for the workers, so a late change of screen would be caught by the check below.
    ASSERT_TRUE (waitForFlowWorkers (30000));

    EXPECT_EQ ((int) appState[ViewState], ViewId::manageProfiles);
}
