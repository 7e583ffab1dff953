/*
 * Checks which files a save of the user data leaves behind and when it may ask the onboarding
 * service for a session file. Each test runs against a local service and a fresh data folder, then
 * looks at the requests the service recorded and the files on disk. The normal save writes the
 * data and makes sure of the session file, while the shutdown save writes the data alone. A flag
 * in `appState` that marks the end of start-up decides whether the normal save writes its data at
 * all.
 */
#include "app/shell/UserDataSaving.h"
#include "core/AppInfo.h"
#include "state/AppKeys.h"
#include "state/AppState.h"

#include "LocalService.h"
#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

using namespace tessary;
using tessary::test::LocalService;
using tessary::test::ScopedEnvironment;
using tessary::test::TemporaryDirectory;

namespace
{
class UserDataSaving : public ::testing::Test
{
protected:
    LocalService service;
    TemporaryDirectory root;
    // Declared after `root`, since members are built in order: the variable needs the folder's
    // path, and it is restored before the folder goes.
    ScopedEnvironment dataRoot { "TESSARY_DATA_ROOT", root.path().string() };
    juce::ValueTree appState = createAppState();

    void SetUp() override
    {
        service.useForThisProcess();
        ASSERT_TRUE (getProgramDataFolder().createDirectory());
        appState.setProperty (AppStateKeys::OnboardSessionID, -1, nullptr);
        appState.setProperty (AppStateKeys::UILanguage, 1, nullptr);
        // The normal save writes no data without this flag, so the fixture sets it; the last test
        // takes it away again.
        appState.setProperty (AppStateKeys::TEMP_TreeIsGrown, true, nullptr);
    }

    static juce::File sessionFile() { return getProgramDataFile ("qtb_qalo.qlk"); }
    int onboardingRequests() const { return service.requestsTo ("v1.0/onboarding-sessions").size(); }
};
} // namespace

TEST_F (UserDataSaving, AnExistingSessionFileNeedsNoRequest)
{
    ASSERT_TRUE (sessionFile().replaceWithText ("present"));

    ensureSessionFile (appState);

    EXPECT_TRUE (service.requests().isEmpty());
    EXPECT_EQ (sessionFile().loadFileAsString(), "present");
}

TEST_F (UserDataSaving, AMissingSessionFileIsMadeThroughAnOnboarding)
{
    ensureSessionFile (appState);

    EXPECT_EQ (onboardingRequests(), 1);
    EXPECT_TRUE (sessionFile().existsAsFile());
    EXPECT_EQ (appState[AppStateKeys::OnboardSessionID].toString(), "-1") << "the session id is left as it is";
}

TEST_F (UserDataSaving, ANormalSaveMakesSureTheSessionFileExists)
{
    EXPECT_EQ (makeUserDataFile().save (appState), UserDataFile::SaveResult::written);

    EXPECT_TRUE (getProgramDataFile ("tessary.dat").existsAsFile());
    EXPECT_TRUE (sessionFile().existsAsFile());
    EXPECT_EQ (onboardingRequests(), 1);
}

TEST_F (UserDataSaving, TheSaveAtShutdownDoesNoNetworkWork)
{
    // A service that would keep an onboarding waiting: the shutdown save must not ask it at all.
    service.fail ({ { "endpoint", "v1.0/onboarding-sessions" }, { "mode", "slow" }, { "delay_ms", 20000 } });
    appState.setProperty (AppStateKeys::UserHRTFsLeft, 3, nullptr);

    EXPECT_EQ (makeShutdownUserDataFile().save (appState), UserDataFile::SaveResult::written);

    EXPECT_TRUE (service.requests().isEmpty());
    EXPECT_FALSE (sessionFile().exists());

    // Loading through a new object reads the value back from disk. The flag is still set in
    // `appState`, so its absence here shows that the save left it out.
    const auto saved = makeShutdownUserDataFile().load();
    ASSERT_TRUE (saved.isValid());
    EXPECT_EQ ((int) saved[AppStateKeys::UserHRTFsLeft], 3);
    EXPECT_FALSE (saved.hasProperty (AppStateKeys::TEMP_TreeIsGrown));
}

TEST_F (UserDataSaving, NothingIsWrittenBeforeStartUpHasFinished)
{
    appState.removeProperty (AppStateKeys::TEMP_TreeIsGrown, nullptr);

    EXPECT_EQ (makeUserDataFile().save (appState), UserDataFile::SaveResult::notWritten);

    EXPECT_FALSE (getProgramDataFile ("tessary.dat").exists());
    EXPECT_TRUE (sessionFile().existsAsFile()) << "the session file is still made";
}
