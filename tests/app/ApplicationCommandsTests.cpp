// The application object's own command table and `perform`, asked through the command manager as the running
// program asks them, in this process: each of the five commands does its work on the application's state.
#include "app/MainApplication.h"
#include "commands/AppCommands.h"
#include "core/AppInfo.h"
#include "localisation/Localisation.h"
#include "state/AppKeys.h"
#include "state/StateLock.h"
#include "state/UserDataFile.h"

#include "GuiTestSupport.h"
#include "LocalService.h"
#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"

using namespace tessary;
using tessary::test::dispatchUntil;
using tessary::test::LocalService;
using tessary::test::ScopedEnvironment;
using tessary::test::TemporaryDirectory;

namespace
{
// Runs a real MainApplication against a local service and a temporary data folder. Tests change
// the application's state tree with set, invoke a command, and read the outcome back with get.
class ApplicationCommands : public tessary::test::GuiTest
{
protected:
    // Members are built in this order and destroyed in reverse, so the folder exists before the
    // variable names it and outlasts both that variable and the application.
    TemporaryDirectory root;
    ScopedEnvironment dataRoot { "TESSARY_DATA_ROOT", root.path().string() };
    LocalService service;
    std::unique_ptr<MainApplication> application;
    juce::ValueTree appState;

    void SetUp() override
    {
        GuiTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this one has to stop by
        // itself before it builds the application.
        if (IsSkipped())
            return;

        // The service, the translation and the data folder are in place before the application is
        // constructed, so nothing it does from then on runs without them.
        service.useForThisProcess();
        installTranslation (LanguageId::english);
        ASSERT_TRUE (getProgramDataFolder().createDirectory());
        application = std::make_unique<MainApplication>();
        appState = application->getAppState();
        getCommandManager()->registerAllCommandsForTarget (application.get());
        // The manager keeps a plain pointer to this target and does not own it, which dictates the
        // order in TearDown.
        getCommandManager()->setFirstCommandTarget (application.get());
    }

    void TearDown() override
    {
        // The command manager goes first, while the application it points to still exists.
        deleteCommandManager();
        application = nullptr;
        juce::LocalisedStrings::setCurrentMappings (nullptr);
    }

    juce::var get (const juce::Identifier& key)
    {
        // The lock is held while the value is copied out, so a test never reads the tree in the
        // middle of a change made under the same lock.
        const ScopedStateLock lock;
        return appState[key];
    }

    void set (const juce::Identifier& key, const juce::var& value)
    {
        const ScopedStateLock lock;
        appState.setProperty (key, value, nullptr);
    }

    /** Asks for `command` as the program does and runs the message loop until `done` holds. */
    template <typename Condition>
    bool invokeUntil (int command, Condition done)
    {
        // A command that is refused returns false at once, without waiting for a condition that
        // could not come true.
        return invokeCommand (command) && dispatchUntil (done, 20000);
    }
};
} // namespace

TEST_F (ApplicationCommands, TheTableNamesTheFiveCommands)
{
    // The ids are written as plain numbers and not through AppCommandId, so renumbering a constant
    // makes this test fail.
    const struct
    {
        int id;
        const char* shortName;
        const char* description;
        const char* category;
    } expected[] = {
        { 1, "ValidateCurrUser", "Validate current user", "Main" },
        { 2, "ShowQR", "Show QR component", "QR" },
        { 3, "CheckDllErrorLog", "Check DLL Error Log", "Main" },
        { 4, "SaveLocalUserData", "Save all user data", "Main" },
        { 5, "ClearTempFiles", "Remove temporary files from program data folder", "Main" },
    };

    juce::Array<juce::CommandID> commands;
    application->getAllCommands (commands);
    EXPECT_EQ (commands, juce::Array<juce::CommandID> ({ 1, 2, 3, 4, 5 }));

    for (const auto& command : expected)
    {
        const auto* info = getCommandManager()->getCommandForID (command.id);
        ASSERT_NE (info, nullptr) << command.shortName;
        EXPECT_EQ (info->shortName, command.shortName);
        EXPECT_EQ (info->description, command.description);
        EXPECT_EQ (info->categoryName, command.category);
    }

    EXPECT_FALSE (invokeCommand (6)) << "no sixth command";
}

TEST_F (ApplicationCommands, ValidateCurrUserAsksTheServiceAndTakesItsCounters)
{
    // The starting value differs from the expected 4, so the wait cannot end before the command
    // has stored the service's answer, 5 allowed less 1 requested.
    set (AppStateKeys::UserHRTFsLeft, 99);

    // The local service's account: 5 allowed, 1 requested.
    EXPECT_TRUE (invokeUntil (AppCommandId::ValidateCurrUser, [&] { return (int) get (AppStateKeys::UserHRTFsLeft) == 4; }));
    EXPECT_FALSE (service.requestsTo ("status-check/v1.0").isEmpty());
}

TEST_F (ApplicationCommands, ShowQROnlyWithImagesLeft)
{
    set (AppStateKeys::UserHRTFsLeft, 0);
    EXPECT_TRUE (invokeCommand (AppCommandId::ShowQR));
    // The condition never holds, so the message loop runs for the whole period and a late change
    // to the state would still be noticed.
    dispatchUntil ([] { return false; }, 200);
    // An unset property is a void var, not a bool. The check therefore fails even if the command
    // merely wrote false.
    EXPECT_FALSE (get (AppStateKeys::TEMP_QRViewVisible).isBool()) << "none left: nothing shown";

    set (AppStateKeys::UserHRTFsLeft, 2);
    EXPECT_TRUE (invokeUntil (AppCommandId::ShowQR, [&] { return (bool) get (AppStateKeys::TEMP_QRViewVisible); }));
}

TEST_F (ApplicationCommands, CheckDllErrorLogShowsTheLibrarysError)
{
    ASSERT_TRUE (getProgramDataFile ("error.log").replaceWithText ("8 12 34"));
    // Only the first of the three numbers in the log is expected as the error code. The wait
    // watches the code alone, so the message has to be in the state by the time the code is seen.
    EXPECT_TRUE (invokeUntil (AppCommandId::CheckDllErrorLog, [&] { return get (AppStateKeys::TEMP_ErrorCodeDLL) == juce::var ("8"); }));
    EXPECT_EQ (get (AppStateKeys::TEMP_ErrorMessageDLL).toString(),
               "Your profile could not be saved. Please verify that you have disk space and permissions to write "
               "on your hard drive.");
}

TEST_F (ApplicationCommands, SaveLocalUserDataWritesOnlyOnceStartUpIsDone)
{
    const auto file = UserDataFile::getDefaultFile();
    // A recognisable value, looked for again in the saved file at the end.
    set (AppStateKeys::UILanguage, 4);

    // The command is accepted even though it writes nothing yet, so the missing file is the only
    // sign that saving was held back.
    EXPECT_TRUE (invokeCommand (AppCommandId::SaveLocalUserData));
    dispatchUntil ([] { return false; }, 200);
    EXPECT_FALSE (file.exists()) << "start-up has not finished";

    set (AppStateKeys::TEMP_TreeIsGrown, true);
    ASSERT_TRUE (invokeUntil (AppCommandId::SaveLocalUserData, [&] { return file.exists(); }));
    // A new UserDataFile object loads the value from disk, so the check does not rest on the state
    // in memory.
    EXPECT_EQ ((int) UserDataFile (file, {}).load()[AppStateKeys::UILanguage], 4);
}

TEST_F (ApplicationCommands, ClearTempFilesRemovesOnlyOldTemporaryFiles)
{
    // Three files separate the two conditions: one has a temporary name and is old, one has such a
    // name but is new, and one is old under an ordinary name. Only the first may go.
    const auto old = getProgramDataFile ("temp_1.txt");
    const auto young = getProgramDataFile ("temp_2.csv");
    const auto other = getProgramDataFile ("notes.txt");
    for (const auto& file : { old, young, other })
        ASSERT_TRUE (file.replaceWithText ("x"));
    // Moving the modification time back an hour makes the file old without any waiting. temp_2.csv
    // keeps the time at which it was just written.
    ASSERT_TRUE (old.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)));
    ASSERT_TRUE (other.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (1)));

    EXPECT_TRUE (invokeUntil (AppCommandId::ClearTempFiles, [&] { return ! old.exists(); }));
    EXPECT_TRUE (young.exists()) << "it may still be in use";
    EXPECT_TRUE (other.exists());
}
