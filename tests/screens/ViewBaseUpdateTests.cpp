// The software update as the frame's dialogs show it, against the local service: the banner and the forced
// dialog while downloading and after, the release notes' install button, the browser fallback, and the exit
// warning's answers.
#include "screens/base/ViewBase.h"

#include "flows/FlowHooks.h"
#include "flows/StatusCheckFlows.h"
#include "update/DownloadTimer.h"

#include "BrowserStandIns.h"
#include "ChildProcess.h"
#include "LocalService.h"
#include "ScreenTestSupport.h"

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;

namespace
{
// The smallest concrete screen over ViewBase. Its counter stands in for clearing errors, so a test
// can tell how often an update asked for that.
class TestView : public ViewBase
{
public:
    // Fills the dialogs' texts at once from the installed translation, so a language has to be
    // installed before the view is made, as SetUp does.
    explicit TestView (const juce::ValueTree& tree) : ViewBase (tree) { refreshTexts(); }
    juce::Rectangle<int> getPreferredSize() const override { return { 0, 0, 720, 512 }; }
    void clearErrors() override { ++clearErrorsCalls; }
    int clearErrorsCalls = 0;
};

// Gives each test its own service, data folder and installer marker. The member order matters: the
// environment variables and the marker are built from `dataRoot`, which therefore has to be
// declared before them.
class ViewBaseUpdate : public GuiTest
{
protected:
    LocalService service;
    TemporaryDirectory dataRoot;
    ScopedEnvironment dataFolder { "TESSARY_DATA_ROOT", (dataRoot.path() / "data").string() };
    // Its existence is the proof that the installer ran. The folder is new for each test, so a
    // marker from an earlier test cannot be mistaken for this one's.
    std::filesystem::path marker = dataRoot.path() / "installer-ran.txt";
    ScopedEnvironment markerVariable { "TESSARY_INSTALLER_MARKER", marker.string() };
    std::unique_ptr<BrowserRecorder> browser;
    juce::ValueTree appState = createAppState();
    std::unique_ptr<TestView> view;

    void SetUp() override
    {
        GuiTest::SetUp();
        // A skip in the base class only returns from the base's SetUp, so it is asked for here.
        // TearDown still runs after a skip and then finds `view` and `browser` null, which its
        // assignments allow.
        if (IsSkipped())
            return;
        service.useForThisProcess();
        browser = std::make_unique<BrowserRecorder>();
        // The timer is a single instance for the whole process, so a test would otherwise begin
        // with what the one before it left there.
        DownloadTimer::getInstance()->reset();
        installTranslation (LanguageId::english);
        writeState (appState, AppStateKeys::UILanguage, LanguageId::english);
        // The download and the browser fallback both use this address, which is why the fallback
        // tests expect to find it in the recorder.
        writeState (appState, AppStateKeys::SoftwareUpdateURL, juce::String (service.url ("files/installer.exe")));
        view = std::make_unique<TestView> (appState);
        view->setBounds (0, 0, 720, 512);
        view->setVisible (true);
    }

    void TearDown() override
    {
        // An ASSERT that ends a test early can leave its update running. It gets up to 20 seconds
        // to finish while the view and the browser recorder still exist.
        dispatchUntil ([] { return ! SoftwareUpdateFlow::isRunning(); }, 20000);
        view = nullptr;
        browser = nullptr;
    }

    // Sends 32 bytes every 40 ms, about 800 bytes a second, so the download lasts long enough for
    // its progress to be seen. It has to be called before the click that requests the file.
    void slowDownload() const
    {
        service.fail ({ { "endpoint", "files/installer.exe" }, { "mode", "trickle" }, { "chunk_bytes", 32 }, { "interval_ms", 40 } });
    }

    // Also true when no update has started yet, so a test first waits for a sign of the start,
    // such as the animation, and only then for this.
    bool waitForIdle() { return dispatchUntil ([] { return ! SoftwareUpdateFlow::isRunning(); }, 20000); }

    // `isVisible` is a component's own flag and ignores its parents, so the parts of a dialog can
    // be checked even while the dialog itself is hidden.
    static bool visible (std::initializer_list<const juce::Component*> parts)
    {
        for (const auto* part : parts)
            if (! part->isVisible())
                return false;
        return true;
    }

    // Not the opposite of `visible`: with one part shown and another hidden, both return false.
    static bool hidden (std::initializer_list<const juce::Component*> parts)
    {
        for (const auto* part : parts)
            if (part->isVisible())
                return false;
        return true;
    }
};
} // namespace

TEST_F (ViewBaseUpdate, TheDialogsAndOverlaysStartHiddenInTheirStackingOrder)
{
    // Listed from back to front, as a child with a higher index is drawn over those with lower
    // ones.
    const juce::Component* order[] = { &view->hazeOverlay,        &view->qrSubmissionComponent,   &view->qrMessageDialog,
                                        &view->exitWarningDialog,  &view->softwareUpdateDialog,    &view->forcedUpdateDialog,
                                        &view->updateNoticeDialog, &view->releaseNotesDialog, &view->forcedUpdateAnimation,   &view->softwareUpdateAnimation,
                                        &view->accountAnimation,   &view->webView };
    // Starting at -1 lets index 0 pass and makes a component that is not a child fail, since its
    // index is reported as -1. Indexes only have to rise, so other children may lie between the
    // listed ones.
    int previousIndex = -1;
    for (const auto* child : order)
    {
        EXPECT_FALSE (child->isVisible());
        const int index = view->getIndexOfChildComponent (child);
        EXPECT_GT (index, previousIndex);
        previousIndex = index;
    }
    EXPECT_EQ (view->hazeOverlay.getName(), "hazeOverlay");
    EXPECT_TRUE (view->softwareUpdateDialog.getName().isEmpty());
}

TEST_F (ViewBaseUpdate, DialogTextsInEnglishAndAfterALanguageChange)
{
    for (int language : { LanguageId::english, LanguageId::japanese, LanguageId::french })
    {
        installTranslation (language);
        view->refreshTexts();
        // Some texts are shown in capitals and others as translated, and each line below pins
        // which. French brings the accented letters that the conversion has to handle.
        const auto upper = [] (const char* key) { return toUpperCaseWithAccents (getLocalisedText (key)); };

        EXPECT_EQ (view->softwareUpdateDialog.titleTextEditor.getText(), getLocalisedText ("update_headline_txt"));
        EXPECT_EQ (view->softwareUpdateDialog.linkButton.getButtonText(), getLocalisedText ("update_btn_txt"));
        EXPECT_EQ (view->softwareUpdateDialog.releaseNotesButton.getButtonText(),
                   getLocalisedText ("view_release_notes_txt") + " >>");
        EXPECT_EQ (view->softwareUpdateDialog.progressMessageEditor.getText(), upper ("update_bar_txt"));
        EXPECT_EQ (view->forcedUpdateDialog.titleTextEditor.getText(), upper ("forced_update_header_txt"));
        EXPECT_EQ (view->forcedUpdateDialog.messageTextEditor.getText(), getLocalisedText ("forced_update_body_txt"));
        EXPECT_EQ (view->forcedUpdateDialog.linkButton.getButtonText(), upper ("forced_update_btn_txt"));
        EXPECT_EQ (view->forcedUpdateDialog.progressMessageEditor.getText(), getLocalisedText ("forced_update_bar_progress_txt"));
        EXPECT_EQ (view->releaseNotesDialog.primaryButton.getButtonText(), upper ("install_update_btn_txt"));
        EXPECT_EQ (view->releaseNotesDialog.secondaryButton.getButtonText(), upper ("cancel_btn_txt"));
        EXPECT_EQ (view->qrMessageDialog.messageTextEditor.getText(), getLocalisedText ("next_warning"));
        EXPECT_EQ (view->exitWarningDialog.messageTextEditor.getText(), getLocalisedText ("exit_warning"));
        EXPECT_EQ (view->exitWarningDialog.primaryButton.getButtonText(), upper ("exit_warning_btn_yes"));
        EXPECT_EQ (view->exitWarningDialog.secondaryButton.getButtonText(), upper ("exit_warning_btn_no"));
    }
    installTranslation (LanguageId::english);
}

TEST_F (ViewBaseUpdate, BannerDownloadsWithPercentThenStartsTheInstallerAndIsIdleAndShownAgain)
{
    auto& banner = view->softwareUpdateDialog;
    banner.setBounds (30, 5, 661, 54);
    banner.setVisible (true);
    slowDownload();

    // `triggerClick` only posts the click; the button's handler runs once `dispatchUntil` lets the
    // message thread work.
    banner.linkButton.triggerClick();
    ASSERT_TRUE (dispatchUntil ([&] { return view->softwareUpdateAnimation.isVisible(); }));
    EXPECT_EQ (view->clearErrorsCalls, 1);
    EXPECT_TRUE (hidden ({ &banner.linkButton, &banner.titleTextEditor, &banner.releaseNotesButton, &banner.versionLabel }));
    EXPECT_TRUE (visible ({ &banner.progressBar, &banner.progressMessageEditor, &banner.progressStatusEditor }));

    // A second click while it downloads starts nothing.
    banner.linkButton.triggerClick();

    juce::StringArray seen;
    // The second click is handled in here too, with the download still going. The condition
    // doubles as a sampler: on each pass it notes a status text not seen before and skips the
    // empty one. The result is not used, as the next ASSERT checks the same thing.
    dispatchUntil ([&]
    {
        const auto text = banner.progressStatusEditor.getText();
        if (text.isNotEmpty() && ! seen.contains (text))
            seen.add (text);
        return ! SoftwareUpdateFlow::isRunning();
    }, 30000);
    ASSERT_FALSE (SoftwareUpdateFlow::isRunning());

    // Without this, a download that never showed a status would pass the loop below unchecked.
    // There, "42%" passes because "42" is all digits, while "42.5%" would fail.
    ASSERT_FALSE (seen.isEmpty());
    for (const auto& text : seen)
        EXPECT_TRUE (text.endsWith ("%") && text.dropLastCharacters (1).containsOnly ("0123456789")) << text;

    EXPECT_TRUE (banner.isVisible());
    EXPECT_TRUE (visible ({ &banner.linkButton, &banner.titleTextEditor, &banner.releaseNotesButton, &banner.versionLabel }));
    EXPECT_TRUE (hidden ({ &banner.progressBar, &banner.progressMessageEditor, &banner.progressStatusEditor,
                           &view->softwareUpdateAnimation }));
    // The banner stays on the screen, so its progress is emptied for the next download. The forced
    // dialog keeps its last status instead.
    EXPECT_TRUE (banner.progressStatusEditor.getText().isEmpty());
    EXPECT_EQ (banner.progressValue, 0.0);

    // The marker is polled for, as the installer may write it a little after the update counts as
    // finished.
    EXPECT_TRUE (eventually ([&] { return std::filesystem::exists (marker); }, std::chrono::seconds (10)));
    // A single request shows that the second click did not start another download.
    EXPECT_EQ (service.requestsTo ("files/installer.exe").size(), 1);
    EXPECT_TRUE (browser->addresses().empty());
}

TEST_F (ViewBaseUpdate, ForcedDialogHidesOnceTheInstallerRunsAndKeepsItsLastStatus)
{
    auto& forced = view->forcedUpdateDialog;
    forced.setBounds (141, 192, 437, 147);
    // The haze covers the whole view and the dialog is brought in front of it, so the checks at
    // the end have a haze to see go.
    view->hazeOverlay.setBounds (view->getLocalBounds());
    view->hazeOverlay.setVisible (true);
    forced.setVisible (true);
    forced.toFront (true);
    slowDownload();

    forced.linkButton.triggerClick();
    ASSERT_TRUE (dispatchUntil ([&] { return view->forcedUpdateAnimation.isVisible(); }));
    EXPECT_FALSE (forced.linkButton.isVisible());
    EXPECT_EQ (forced.messageTextEditor.getText(), getLocalisedText ("forced_update_bar_txt"));
    EXPECT_TRUE (visible ({ &forced.progressBar, &forced.progressMessageEditor, &forced.progressStatusEditor }));

    ASSERT_TRUE (waitForIdle());
    EXPECT_FALSE (forced.isVisible());
    // The parts are back in their idle state although the dialog is hidden, so it would be ready
    // if it were shown again.
    EXPECT_TRUE (forced.linkButton.isVisible());
    EXPECT_TRUE (hidden ({ &forced.progressBar, &forced.progressMessageEditor, &forced.progressStatusEditor,
                           &view->forcedUpdateAnimation }));
    EXPECT_EQ (forced.messageTextEditor.getText(), getLocalisedText ("forced_update_body_txt"));
    EXPECT_TRUE (forced.progressStatusEditor.getText().endsWith ("%"));
    EXPECT_TRUE (eventually ([&] { return std::filesystem::exists (marker); }, std::chrono::seconds (10)));
    EXPECT_TRUE (browser->addresses().empty());

    // The haze goes with the dialog, so the window takes clicks again, and the window says what comes next.
    EXPECT_FALSE (view->hazeOverlay.isVisible());
    EXPECT_TRUE (view->updateNoticeDialog.isVisible());
    EXPECT_EQ (view->updateNoticeDialog.messageTextEditor.getText(), getLocalisedText ("update_installer_started_txt"));
    // The check above would also pass if the lookup merely gave back the key, so the text has to
    // differ from it.
    EXPECT_NE (getLocalisedText ("update_installer_started_txt"), "update_installer_started_txt");
}

TEST_F (ViewBaseUpdate, AnInstallerThatFailsItsSignatureCheckEndsInTheBrowserWithTheDialogIdle)
{
    service.set (LocalService::object ({ { "installer", "bad_signature" } }));
    auto& forced = view->forcedUpdateDialog;
    forced.setVisible (true);

    forced.linkButton.triggerClick();
    // The download is not slowed here, so the test waits for the running flag rather than for a
    // part of the dialog.
    ASSERT_TRUE (dispatchUntil ([&] { return SoftwareUpdateFlow::isRunning(); }));
    ASSERT_TRUE (waitForIdle());

    // Unlike after a successful start of the installer, the dialog stays, with its button back.
    EXPECT_TRUE (forced.isVisible());
    EXPECT_TRUE (forced.linkButton.isVisible());
    EXPECT_FALSE (std::filesystem::exists (marker));
    EXPECT_TRUE (eventually ([&] { return ! browser->addresses().empty(); }, std::chrono::seconds (10)));
    EXPECT_EQ (browser->addresses(), std::vector<std::string> { service.url ("files/installer.exe") });
}

TEST_F (ViewBaseUpdate, ABrowserFallbackThatCannotOpenTheDownloadSaysSoInFrontOfTheDialog)
{
    service.set (LocalService::object ({ { "installer", "bad_signature" } }));
    auto& forced = view->forcedUpdateDialog;
    forced.setVisible (true);
    // Both have to be in place before the click and stay until the opener has ended: the first
    // makes the desktop's opener exit with status 3, the second collects what is reported about
    // it.
    const OpenerOnPath noBrowser ("exit 3");
    const StandardErrorCapture standardError;

    forced.linkButton.triggerClick();
    ASSERT_TRUE (dispatchUntil ([&] { return SoftwareUpdateFlow::isRunning(); }));
    ASSERT_TRUE (waitForIdle());
    // The update being idle does not mean that the opener has ended, so that is waited for
    // separately.
    waitForLinkOpening (*view);

    const juce::String address (service.url ("files/installer.exe"));
    ASSERT_TRUE (view->linkFailureDialog.isVisible());
    EXPECT_EQ (view->linkFailureDialog.addressEditor.getText(), address);
    EXPECT_GT (view->getIndexOfChildComponent (&view->linkFailureDialog), view->getIndexOfChildComponent (&forced));
    EXPECT_TRUE (juce::String (standardError.text()).startsWith ("Could not open " + address + " in the browser: "));
}

TEST_F (ViewBaseUpdate, ReleaseNotesOpenOverTheHazeAndInstallClosesThemBeforeTheBannerUpdateStarts)
{
    auto& notes = view->releaseNotesDialog;
    view->softwareUpdateDialog.setVisible (true);

    view->softwareUpdateDialog.releaseNotesButton.triggerClick();
    ASSERT_TRUE (dispatchUntil ([&] { return notes.isVisible(); }));
    EXPECT_TRUE (view->hazeOverlay.isVisible());
    EXPECT_GT (view->getIndexOfChildComponent (&notes), view->getIndexOfChildComponent (&view->hazeOverlay));

    // Cancel is tried first: it closes the notes and the haze together, and the notes can be
    // opened again afterwards.
    notes.secondaryButton.triggerClick();
    ASSERT_TRUE (dispatchUntil ([&] { return ! notes.isVisible(); }));
    EXPECT_FALSE (view->hazeOverlay.isVisible());

    view->softwareUpdateDialog.releaseNotesButton.triggerClick();
    ASSERT_TRUE (dispatchUntil ([&] { return notes.isVisible(); }));
    slowDownload();

    // Starts as true so that the test fails if the replaced handler below is never called.
    bool notesOpenWhenTheUpdateStarted = true;
    // The notes' install button is expected to go through the banner button's handler. The real
    // one is kept and wrapped, to record whether the notes or the haze were still open at the
    // moment it was called. The wrapper refers to locals, so it may only run while this test does.
    auto startBanner = view->softwareUpdateDialog.linkButton.onClick;
    view->softwareUpdateDialog.linkButton.onClick = [&]
    {
        notesOpenWhenTheUpdateStarted = notes.isVisible() || view->hazeOverlay.isVisible();
        startBanner();
    };

    notes.primaryButton.triggerClick();
    ASSERT_TRUE (dispatchUntil ([&] { return view->softwareUpdateAnimation.isVisible(); }));
    EXPECT_FALSE (notesOpenWhenTheUpdateStarted);
    EXPECT_FALSE (notes.isVisible());
    EXPECT_FALSE (view->hazeOverlay.isVisible());
    ASSERT_TRUE (waitForIdle());
    EXPECT_EQ (service.requestsTo ("files/installer.exe").size(), 1);
}

TEST_F (ViewBaseUpdate, ExitWarningYesLeavesTheQrWindowForTheAccountScreenNoOnlyClosesTheWarning)
{
    setViewState (appState, ViewId::manageProfiles);
    writeState (appState, AppStateKeys::TEMP_QRViewVisible, true);
    writeState (appState, AppStateKeys::TEMP_QRExitWarningVisible, true);

    view->exitWarningDialog.secondaryButton.triggerClick();
    // "No" clears the warning's flag alone; the QR window and the current screen stay as they
    // were.
    ASSERT_TRUE (dispatchUntil ([&] { return ! (bool) appState[AppStateKeys::TEMP_QRExitWarningVisible]; }));
    EXPECT_TRUE ((bool) appState[AppStateKeys::TEMP_QRViewVisible]);
    EXPECT_EQ ((int) appState[AppStateKeys::ViewState], ViewId::manageProfiles);

    writeState (appState, AppStateKeys::TEMP_QRExitWarningVisible, true);
    view->exitWarningDialog.primaryButton.triggerClick();
    ASSERT_TRUE (dispatchUntil ([&] { return (int) appState[AppStateKeys::ViewState] == ViewId::account; }));
    // Checked without further dispatching: both flags have to be cleared by the time the screen is
    // seen to change.
    EXPECT_FALSE ((bool) appState[AppStateKeys::TEMP_QRViewVisible]);
    EXPECT_FALSE ((bool) appState[AppStateKeys::TEMP_QRExitWarningVisible]);
    EXPECT_EQ ((int) appState[AppStateKeys::PrevViewState], ViewId::manageProfiles);
}

TEST_F (ViewBaseUpdate, AScreenDestroyedWhileItsUpdateDownloadsAndAStatusCheckWaitsIsNeverReached)
{
    // The download stops after 100 bytes for a minute and the status check's answer is held back
    // for 1.5 seconds, so both are still open when the view is destroyed.
    service.fail ({ { "endpoint", "files/installer.exe" }, { "mode", "stall" }, { "after_bytes", 100 }, { "stall_ms", 60000 } });
    service.fail ({ { "endpoint", "status-check/v1.0" }, { "mode", "slow" }, { "delay_ms", 1500 } });
    view->softwareUpdateDialog.setVisible (true);
    view->softwareUpdateDialog.linkButton.triggerClick();
    ASSERT_TRUE (dispatchUntil ([&] { return DownloadTimer::getInstance()->isTimerRunning(); }));

    // The thread holds its own `ValueTree`, which refers to the same shared state and keeps it
    // alive without the view.
    std::thread statusCheck ([tree = appState] { refreshFromStatusCheck (tree, juce::var (juce::String())); });
    view = nullptr;

    // Calls the timer's ticks by hand, one more than its limit, instead of waiting for them. The
    // update then has to end within the 20 seconds of `waitForIdle`, well before the 60-second
    // stall is over.
    for (int tick = 0; tick <= DownloadTimer::tickLimit; ++tick)
        DownloadTimer::getInstance()->timerCallback();
    EXPECT_TRUE (waitForIdle());
    // Only EXPECTs stand between the thread's start and this join, so a failure cannot skip it;
    // destroying a thread that was not joined would end the whole test program.
    statusCheck.join();
    EXPECT_TRUE (waitForFlowWorkers (20000));
    // The condition is never met, so this simply runs messages for 100 ms, giving late ones for
    // the destroyed view their chance to arrive.
    dispatchUntil ([] { return false; }, 100);
    EXPECT_TRUE (browser->addresses().empty()) << "a screen that is gone opens no browser";
}
