/*
 * Drives real screen components against a local service and leaves each one in a named,
 * reproducible state for other tests to inspect or draw. A test calls startState with a language,
 * then a State's show function with the fixture itself; show builds the screen, feeds it through
 * the shared appState or the service, and returns a reference to it. The fixture keeps one screen
 * at a time, so that reference ends with the next startState. Changes reach the screen through
 * posted calls and workers, which is why nearly every step is followed by a settle or a wait for a
 * condition.
 */
#pragma once

#include "screens/account/ZORVASettingsAccountView.h"
#include "screens/manageprofiles/ZORVASettingsManageProfilesView.h"
#include "screens/success/ZORVASuccessView.h"
#include "screens/webstore/ZORVAWebStoreView.h"

#include "core/AppInfo.h"
#include "flows/FlowHooks.h"
#include "flows/StatusCheckFlows.h"
#include "messages/InAppMessageQueue.h"
#include "state/AppKeys.h"
#include "ui/skin/SkinImages.h"

#include "AccountScreenSupport.h"
#include "BrowserStandIns.h"
#include "LocalService.h"
#include "ScreenTestSupport.h"

#include <functional>
#include <thread>

namespace tessary::test
{
// Pairs the number that startState takes with the short code that tests put into captions and file
// names.
struct ScreenLanguage
{
    int id;
    const char* code;
};

inline const ScreenLanguage screenLanguages[] = { { LanguageId::english, "en" }, { LanguageId::japanese, "ja" },
                                                  { LanguageId::spanish, "es" }, { LanguageId::german, "de" },
                                                  { LanguageId::french, "fr" } };

/** Puts the screens into the states a user meets, in any language, against the local service: each state
    starts from a fresh application state and a fresh screen, shown at 720 × 512 as the window shows it.
    The service offers an update with release notes and sends its sample in-app message. */
class ScreenStates : public GuiTest
{
public:
    /** One state of one screen: what it is called and how to reach it. */
    struct State
    {
        // The screen and name pair is the lookup key: the gallery compares both strings exactly
        // and fails when no entry matches, so renaming a state here means renaming it there too.
        const char* screen;
        const char* name;
        // Expects startState to have run just before. The result refers to the component owned by
        // the fixture's screen member, so callers must not keep it past the next closeScreen.
        std::function<ViewBase& (ScreenStates&)> show;
    };

    /** Every state of every screen that the texts are checked in. */
    static std::vector<State> allStates();

protected:
    std::unique_ptr<LocalService> service;
    // Declared before dataFolder, whose initialiser reads this path; members are initialised in
    // order of declaration.
    TemporaryDirectory dataRoot;
    ScopedEnvironment dataFolder { "TESSARY_DATA_ROOT", (dataRoot.path() / "data").string() };
    // Declared before screen, so it is destroyed after the screen that was constructed with it.
    juce::ValueTree appState;
    std::unique_ptr<ViewBase> screen;
    int language = LanguageId::english;

    void SetUp() override
    {
        GuiTest::SetUp();
        // GoogleTest still runs TearDown after a skip, with service left null; closeScreen checks
        // for that.
        if (IsSkipped())
            return;
        service = std::make_unique<LocalService>();
        service->useForThisProcess();
        // Set before a screen exists, so the status check in showAccount already finds the update
        // on offer.
        service->set (juce::JSON::parse (R"({"software_update": {"latest_release_version": "9.0.0.0",
                                                                 "message": "Version 9.0 is available"}})"));
        loadSkinImages();
    }

    void TearDown() override
    {
        // The screen goes before the skin images it may draw with. English is put back so that a
        // later test in the same process does not start in the last language used here.
        closeScreen();
        releaseSkinImages();
        installTranslation (LanguageId::english);
    }

    // Ends the current state; safe to call when nothing has been shown yet, as the first
    // startState does. The order matters: held requests are let go, workers finish, posted calls
    // run, and only then is the screen destroyed.
    void closeScreen()
    {
        if (service != nullptr)
        {
            // The "loading" state leaves a request held by the service. Without the release, the
            // wait for workers below would sit on that request until its limit of 30000.
            service->clearFailures();
            service->release();
        }
        waitForFlowWorkers (30000);
        settle();
        if (screen != nullptr)
        {
            // Hiding comes first and destruction after another settle, so calls posted in response
            // to the hiding still find the screen alive.
            screen->qrSubmissionComponent.setVisible (false);
            screen->setVisible (false);
        }
        settle();
        screen = nullptr;
        if (appState.isValid())
            InAppMessageQueue::getInstance().clear (appState);
    }

    /** A fresh application state in `languageId`, with a session on the service. */
    void startState (int languageId)
    {
        // The old screen must be gone before appState is replaced, since it was built on the old
        // one.
        closeScreen();
        language = languageId;
        installTranslation (language);
        appState = createAppState();
        writeState (appState, AppStateKeys::UILanguage, language);
        // ASSERT_EQ returns from the enclosing function on failure, which is why startState has to
        // return void; it leaves only this function, not the test that called it.
        ASSERT_EQ (obtainOnboardSessionId (appState), ServiceResultCode::Ok);
    }

    /** Runs what posted calls and workers still have to do. */
    static void settle (int ms = 80) { settleScreen (ms); }

    // Writes to appState from a second thread, as a background flow would, then lets the screen
    // react. The join means the value is in place before settle runs. It also blocks the calling
    // thread, so a write that waited for that thread would never finish.
    void writeFromWorker (const juce::Identifier& key, const juce::var& value)
    {
        std::thread writer ([this, key, value] { writeState (appState, key, value); });
        writer.join();
        settle();
    }

    // Builds a Screen, which must derive from ViewBase, on the current appState and hands its
    // ownership to the fixture. Whatever the screen should find when constructed has to be written
    // to appState or the service beforehand. The reference is taken before the move so that
    // callers get the concrete type and can reach its own buttons and editors.
    template <typename Screen>
    Screen& showScreen()
    {
        auto made = std::make_unique<Screen> (appState);
        auto& result = *made;
        screen = std::move (made);
        screen->setBounds (0, 0, 720, 512);
        screen->setVisible (true);
        settle();
        return result;
    }

    /** The account screen after a refresh from the service: the update banner and the in-app message show. */
    ZORVASettingsAccountView& showAccount (int profiles)
    {
        getProgramDataFolder().createDirectory();
        // The stored file carries the same identifier as CurrentHRTFID below, so the state names a
        // profile whose data is present.
        getProgramDataFile ("hrtf-0001").replaceWithText ("stored");
        writeState (appState, AppStateKeys::CurrentHRTFID, "hrtf-0001");
        writeState (appState, AppStateKeys::CurrentHRTFIndexProfiles, 0);
        writeState (appState, AppStateKeys::UserHRTFsLeft, 3);
        if (profiles > 0)
            writeState (appState, AppStateKeys::ProfileArray, makeProfiles (profiles));

        auto& account = showScreen<ZORVASettingsAccountView>();
        // With 0 profiles the status check is left out, so the refresh that brings the banner and
        // the message does not happen; showQrWindow relies on this path.
        if (profiles > 0)
        {
            refreshFromStatusCheck (appState, juce::String());
            settle();
            // Written a second time so that the screen ends with these profiles, whatever list the
            // status check left in the state.
            writeState (appState, AppStateKeys::ProfileArray, makeProfiles (profiles));
            settle();
        }
        return account;
    }

    /** The account screen without profiles, its QR window shown and its request ended. */
    ZORVASettingsAccountView& showQrWindow()
    {
        auto& account = showAccount (0);
        writeFromWorker (AppStateKeys::TEMP_QRViewVisible, true);
        // Visibility is tested as well because a window that has not opened yet has no request in
        // progress either. A failed request satisfies the condition just as a successful one does,
        // which lets "request failed" share this method.
        dispatchUntil ([&] { return account.qrSubmissionComponent.isVisible()
                                    && ! account.qrSubmissionComponent.isRequestInProgress(); }, 30000);
        settle();
        return account;
    }
};

// The lambdas take the fixture as a parameter instead of capturing one, so the list can be built
// without a running test. They stand inside a member function and may therefore use the protected
// helpers.
inline std::vector<ScreenStates::State> ScreenStates::allStates()
{
    using namespace AppStateKeys;
    using S = ScreenStates;
    return {
        { "account", "profiles, update banner, in-app message", [] (S& s) -> ViewBase& { return s.showAccount (2); } },
        { "account", "in-app message after Japanese", [] (S& s) -> ViewBase& {
              auto& account = s.showAccount (2);
              const auto language = s.language;
              // Goes to Japanese and back: for German the steps are Japanese, then German; for
              // Japanese both steps are the same. The cast gives the braced list a single element
              // type, int.
              for (const auto step : { (int) LanguageId::japanese, language })
              {
                  // Installed before the key is written, so a screen that reacts to the key
                  // already finds the new texts.
                  installTranslation (step);
                  s.writeFromWorker (UILanguage, step);
              }
              return account; } },
        { "account", "release notes", [] (S& s) -> ViewBase& {
              auto& account = s.showAccount (2);
              // JUCE's triggerClick only posts the click, so the settle after it is what makes the
              // button act.
              account.softwareUpdateDialog.releaseNotesButton.triggerClick();
              s.settle();
              return account; } },
        { "account", "forced update", [] (S& s) -> ViewBase& {
              auto& account = s.showAccount (2);
              s.writeFromWorker (SoftwareUpdateRequired, true);
              s.writeFromWorker (SoftwareUpdateMessage, "Version 9.0 is required");
              return account; } },
        { "account", "connection error", [] (S& s) -> ViewBase& {
              auto& account = s.showAccount (2);
              s.writeFromWorker (TEMP_NoInternetErrorMessage, getLocalisedText (LocalisationKeys::RES_FAIL_CONNECTION, "5002"));
              return account; } },
        { "account", "refusal with a refresh link", [] (S& s) -> ViewBase& {
              auto& account = s.showAccount (2);
              // Written without a settle, so the flag is already set when the message that goes
              // with it arrives.
              writeState (s.appState, TEMP_ShowProfileUpdateErrorButton, true);
              s.writeFromWorker (TEMP_ProfileSelectionErrorMessage, getLocalisedText ("HU_SU_403_1"));
              return account; } },
        { "account", "profile-removed warning, Japanese name", [] (S& s) -> ViewBase& {
              auto& account = s.showAccount (2);
              // The bytes are spelled out and wrapped as UTF-8 because juce::String expects plain
              // ASCII from an ordinary char pointer. The name is in place before the deletion flag
              // that follows.
              writeState (s.appState, CurrentHRTFName,
                          juce::String (juce::CharPointer_UTF8 ("\xe3\x82\xb9\xe3\x82\xbf\xe3\x82\xb8\xe3\x82\xaa\xe3\x81\xae"
                                                                "\xe3\x83\x97\xe3\x83\xad\xe3\x83\x95\xe3\x82\xa3\xe3\x83\xbc\xe3\x83\xab"))); // スタジオのプロフィール
              s.writeFromWorker (TEMP_SelectedProfileDeleted, true);
              return account; } },
        { "account", "no-audio warning", [] (S& s) -> ViewBase& {
              auto& account = s.showAccount (2);
              s.writeFromWorker (TEMP_AudioErrorMessage, getLocalisedText (LocalisationKeys::no_audio_error_txt));
              return account; } },
        { "account", "support link not opened", [] (S& s) -> ViewBase& {
              auto& account = s.showAccount (2);
              // Stays in scope until the lambda returns, so it covers both the posted click and
              // the wait for the link's outcome.
              const OpenerOnPath noBrowser ("exit 3");
              account.helpSupportButton.triggerClick();
              waitForLinkOpening (account);
              return account; } },
        { "confirmation", "logo link not opened", [] (S& s) -> ViewBase& {
              writeState (s.appState, ProfileArray, makeProfiles (2));
              writeState (s.appState, TessaryLink, AppStateDefaults::tessaryLink);
              auto& confirmation = s.showScreen<ZORVASuccessView>();
              const OpenerOnPath noOpener (std::nullopt);
              confirmation.logoButton.triggerClick();
              waitForLinkOpening (confirmation);
              return confirmation; } },
        { "account", "no profiles, QR window closed", [] (S& s) -> ViewBase& {
              auto& account = s.showQrWindow();
              s.writeFromWorker (TEMP_QRViewVisible, false);
              s.writeFromWorker (TEMP_QRDialogMessageVisible, false);
              return account; } },
        { "QR window", "loading", [] (S& s) -> ViewBase& {
              // Set before the window opens, so its first request is the one held. showQrWindow
              // cannot be used here, as it waits for the request to end.
              s.service->fail ({ { "endpoint", "qr-code-generator/v1.0" }, { "mode", "hold" } });
              auto& account = s.showAccount (0);
              auto& window = account.qrSubmissionComponent;
              // The service holds the request until the screen closes, so nothing here waits for workers.
              std::thread writer ([&s] { writeState (s.appState, TEMP_QRViewVisible, true); });
              writer.join();
              // The last condition confirms that the request has reached the service, so the
              // picture shows a wait that is really under way and not one about to start.
              dispatchUntil ([&] { return window.isVisible() && window.isRequestInProgress()
                                          && window.statusEditor.getText() == getLocalisedText (LocalisationKeys::qr_loading_txt)
                                          && s.service->requestsTo ("qr-code-generator/v1.0").size() > 0; }, 30000);
              return account; } },
        { "QR window", "code shown", [] (S& s) -> ViewBase& { return s.showQrWindow(); } },
        { "QR window", "request failed", [] (S& s) -> ViewBase& {
              s.service->fail ({ { "endpoint", "qr-code-generator/v1.0" }, { "mode", "drop" } });
              auto& account = s.showQrWindow();
              // Cleared only after showQrWindow has seen the request end; earlier, the request
              // could have succeeded.
              s.service->clearFailures();
              return account; } },
        { "QR window", "next warning", [] (S& s) -> ViewBase& {
              auto& account = s.showQrWindow();
              account.qrSubmissionComponent.nextButton.triggerClick();
              s.settle (200);
              return account; } },
        { "QR window", "exit warning", [] (S& s) -> ViewBase& {
              auto& account = s.showQrWindow();
              account.qrSubmissionComponent.closeButton.triggerClick();
              s.settle();
              return account; } },
        { "profile management", "two profiles", [] (S& s) -> ViewBase& {
              // The profiles come from the service here, not from appState, and must be set before
              // the screen is constructed.
              s.service->set (LocalService::object ({ { "profiles", juce::Array<juce::var> { "Alpha", "Beta" } } }));
              return s.showScreen<ZORVASettingsManageProfilesView>(); } },
        { "profile management", "removal question", [] (S& s) -> ViewBase& {
              s.service->set (LocalService::object ({ { "profiles", juce::Array<juce::var> { "Alpha", "Beta" } } }));
              auto& manage = s.showScreen<ZORVASettingsManageProfilesView>();
              manage.removeProfileButton.triggerClick();
              s.settle();
              return manage; } },
        { "profile management", "QR window exit warning", [] (S& s) -> ViewBase& {
              s.service->set (LocalService::object ({ { "profiles", juce::Array<juce::var> { "Alpha", "Beta" } } }));
              auto& manage = s.showScreen<ZORVASettingsManageProfilesView>();
              s.writeFromWorker (TEMP_QRViewVisible, true);
              // The same wait as in showQrWindow, which always builds the account screen and so
              // cannot serve this one.
              dispatchUntil ([&] { return manage.qrSubmissionComponent.isVisible()
                                          && ! manage.qrSubmissionComponent.isRequestInProgress(); }, 30000);
              manage.qrSubmissionComponent.closeButton.triggerClick();
              s.settle();
              return manage; } },
        { "profile management", "blank name refused", [] (S& s) -> ViewBase& {
              s.service->set (LocalService::object ({ { "profiles", juce::Array<juce::var> { "Alpha", "Beta" } } }));
              auto& manage = s.showScreen<ZORVASettingsManageProfilesView>();
              // A single space is not an empty string, so this exercises the blank case. The true
              // argument sends the change notification, as typing would.
              manage.changeNameEditor.setText (" ", true);
              manage.changeNameButton.triggerClick();
              s.settle();
              return manage; } },
        { "confirmation", "first profile", [] (S& s) -> ViewBase& {
              // One profile here against two in the next state is the only difference between the
              // two confirmations.
              writeState (s.appState, ProfileArray, makeProfiles (1));
              return s.showScreen<ZORVASuccessView>(); } },
        { "confirmation", "another profile", [] (S& s) -> ViewBase& {
              writeState (s.appState, ProfileArray, makeProfiles (2));
              return s.showScreen<ZORVASuccessView>(); } },
        { "web page", "no connection", [] (S& s) -> ViewBase& {
              auto& page = s.showScreen<ZORVAWebStoreView>();
              s.writeFromWorker (TEMP_NoInternetErrorMessage, getLocalisedText (LocalisationKeys::RES_FAIL_CONNECTION, "5002"));
              return page; } },
    };
}
} // namespace tessary::test
