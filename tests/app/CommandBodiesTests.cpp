/*
 * Runs the command functions for the error log, the QR view and leftover temporary files against a
 * throwaway data folder and a state tree made for the test. The fixture points TESSARY_DATA_ROOT
 * at a temporary directory, so the path helpers called here lead to the same files that the
 * functions under test work on. The error-log tests put old values into the tree before the call,
 * which is how a property left alone is told from one that was cleared or written anew.
 */
#include "app/shell/CommandBodies.h"
#include "core/AppInfo.h"
#include "localisation/Localisation.h"
#include "state/AppKeys.h"
#include "state/AppState.h"

#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tessary;
using tessary::test::ScopedEnvironment;
using tessary::test::TemporaryDirectory;

namespace
{
class CommandBodies : public ::testing::Test
{
protected:
    // Declared before `dataRoot`, whose initialiser reads its path; destruction runs in reverse,
    // so the directory outlives the variable that names it.
    TemporaryDirectory root;
    ScopedEnvironment dataRoot { "TESSARY_DATA_ROOT", root.path().string() };
    juce::ValueTree appState = createAppState();

    void SetUp() override
    {
        // The texts expected below are English, so the language is fixed before a test asks for
        // one.
        installTranslation (LanguageId::english);
        ASSERT_TRUE (getProgramDataFolder().createDirectory());
    }

    // A failed ASSERT here returns from this helper only: the calling test is marked as failed but
    // carries on.
    void writeErrorLog (const juce::String& text) { ASSERT_TRUE (getProgramDataFile ("error.log").replaceWithText (text)); }
};
} // namespace

TEST_F (CommandBodies, ErrorLogTokens)
{
    struct Case
    {
        const char* content;
        const char* code; // "TEMP_ErrorCodeDLL" afterwards
        const char* text; // "TEMP_ErrorMessageDLL" afterwards
    };
    // The first word alone decides, and it must match as a whole: "7 1024 4096" gives code "7",
    // while "77" and "2x" match nothing. A log without a known token leaves the code at "previous"
    // but still empties the message.
    const Case cases[] = {
        { "7 1024 4096", "7", "Download failed. Please check your internet connection and try again." },
        { "2", "2", "Please check your internet connection and try again.  If the issue does not resolve, contact "
                    "support with Support ID RESCON" },
        { "8", "8", "Your profile could not be saved. Please verify that you have disk space and permissions to "
                    "write on your hard drive." },
        { "9", "9", "Your user profile data has been corrupted or deleted. Please contact support@kavrel.example "
                    "with Support ID " },
        { "5", "previous", "" },
        { "", "previous", "" },
        { "77", "previous", "" },
        { "2x", "previous", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.content);
        appState.setProperty (AppStateKeys::TEMP_ErrorCodeDLL, "previous", nullptr);
        appState.setProperty (AppStateKeys::TEMP_ErrorMessageDLL, "old message", nullptr);
        writeErrorLog (c.content);

        checkDllErrorLog (appState);

        EXPECT_EQ (appState[AppStateKeys::TEMP_ErrorCodeDLL].toString(), c.code);
        EXPECT_EQ (appState[AppStateKeys::TEMP_ErrorMessageDLL].toString(), juce::String (c.text));
    }
}

TEST_F (CommandBodies, ErrorTextsHaveNoPlaceholderLeft)
{
    for (const char* token : { "2", "7", "8", "9" })
    {
        const auto text = getDllErrorText (token);
        EXPECT_TRUE (text.isNotEmpty()) << token;
        EXPECT_FALSE (text.contains ("{_}")) << token;
        EXPECT_FALSE (text.contains ("[")) << token;
    }
}

// SetUp makes the folder but no log. The code "7" survives while its message goes, so a code in
// the tree does not imply that a message is there too.
TEST_F (CommandBodies, MissingErrorLogOnlyClearsTheMessage)
{
    appState.setProperty (AppStateKeys::TEMP_ErrorCodeDLL, "7", nullptr);
    appState.setProperty (AppStateKeys::TEMP_ErrorMessageDLL, "old message", nullptr);

    checkDllErrorLog (appState);

    EXPECT_EQ (appState[AppStateKeys::TEMP_ErrorCodeDLL].toString(), "7");
    EXPECT_EQ (appState[AppStateKeys::TEMP_ErrorMessageDLL].toString(), "");
}

// Whoever can write the data folder may put something else at "error.log": the command neither follows it, nor
// waits on it, nor reads it without end, and takes it for no error file. A named pipe would hold an open that waits
// for a writer: the command runs on a thread of its own, and where it still waits the pipe's other end is opened,
// so that the test ends.
TEST_F (CommandBodies, WhatStandsInPlaceOfTheErrorLogIsNeitherFollowedNorWaitedOn)
{
    struct Case
    {
        const char* name;
        std::function<bool (const std::filesystem::path& errorLog)> plant;
    };
    const Case cases[] = {
        { "named pipe", [] (const auto& errorLog) { return ::mkfifo (errorLog.c_str(), 0600) == 0; } },
        { "link to /dev/zero", [] (const auto& errorLog)
          {
              // This overload throws when the link cannot be made, so reaching the return means
              // that it was planted.
              std::filesystem::create_symlink ("/dev/zero", errorLog);
              return true;
          } },
        { "link to an error file", [] (const auto& errorLog)
          {
              // The target holds a valid entry, "7 1 2": were the link followed, the code would
              // turn from "previous" into "7".
              const auto target = errorLog.parent_path() / "elsewhere.log";
              std::filesystem::create_symlink (target, errorLog);
              return (std::ofstream (target) << "7 1 2").good();
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto errorLog = std::filesystem::path (getProgramDataFile ("error.log").getFullPathName().toStdString());
        // Clears what the preceding case planted, as neither mkfifo nor create_symlink replaces an
        // existing name. Removing a link leaves its target alone.
        std::filesystem::remove (errorLog);
        ASSERT_TRUE (c.plant (errorLog));
        appState.setProperty (AppStateKeys::TEMP_ErrorCodeDLL, "previous", nullptr);
        appState.setProperty (AppStateKeys::TEMP_ErrorMessageDLL, "old message", nullptr);

        auto checked = std::async (std::launch::async, [this] { checkDllErrorLog (appState); });
        // EXPECT rather than ASSERT: a return from here would block in the future's destructor,
        // which waits for the thread, and the loop below would never free it.
        EXPECT_EQ (checked.wait_for (std::chrono::seconds (20)), std::future_status::ready) << "the command waits";

        // Opening the write end lets a reader stuck in its open go on, and closing it gives that
        // reader the end of the file. With no reader there yet, the non-blocking open fails at
        // once and the next round tries again. The tree is read only after the thread has ended.
        while (checked.wait_for (std::chrono::milliseconds (10)) != std::future_status::ready)
            ::close (::open (errorLog.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));

        EXPECT_EQ (appState[AppStateKeys::TEMP_ErrorCodeDLL].toString(), "previous");
        EXPECT_EQ (appState[AppStateKeys::TEMP_ErrorMessageDLL].toString(), "");
    }
}

TEST_F (CommandBodies, ShowQrOnlyWithHrtfsLeft)
{
    const struct
    {
        // A count held as text works like a number, so "2" shows the view; zero, a negative count
        // and a missing value do not.
        juce::var left;
        bool shown;
    } cases[] = { { 0, false }, { -1, false }, { 3, true }, { "2", true }, { juce::var(), false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.left.toString());
        appState.removeProperty (AppStateKeys::TEMP_QRViewVisible, nullptr);
        appState.setProperty (AppStateKeys::UserHRTFsLeft, c.left, nullptr);

        showQrWhenHrtfsLeft (appState);
        // Checks for presence, not value: without HRTFs left the property is not even written as
        // false.
        EXPECT_EQ (appState.hasProperty (AppStateKeys::TEMP_QRViewVisible), c.shown);

        showQrWhenHrtfsLeft (appState);
        EXPECT_EQ ((bool) appState[AppStateKeys::TEMP_QRViewVisible], c.shown) << "asking again changes nothing";
    }
}

TEST_F (CommandBodies, ClearTempFilesRemovesOnlyOldTempFiles)
{
    const auto folder = getProgramDataFolder();
    const auto old = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);

    auto makeFile = [&] (const char* name, bool isOld)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (file.replaceWithText ("x"));
        if (isOld)
        {
            // Set after the write, which would itself renew the modification time.
            EXPECT_TRUE (file.setLastModificationTime (old));
        }
        return file;
    };

    const auto oldLower = makeFile ("temp_1234.txt", true);
    const auto oldUpper = makeFile ("TEMP_x.csv", true);
    const auto oldBare = makeFile ("temp_-99", true);
    const auto young = makeFile ("temp_5678.exe", false);
    const auto userData = makeFile ("tessary.dat", true);
    const auto notPrefix = makeFile ("mytemp_1.txt", true);
    // Matches in prefix and age, so only its being a folder can spare it.
    const auto folderLikeTemp = folder.getChildFile ("temp_dir");
    ASSERT_TRUE (folderLikeTemp.createDirectory());
    ASSERT_TRUE (folderLikeTemp.setLastModificationTime (old));

    // The three are temp_1234.txt, TEMP_x.csv and temp_-99: the prefix matches in either case,
    // with or without an extension.
    EXPECT_EQ (clearTempFiles(), 3);

    EXPECT_FALSE (oldLower.exists());
    EXPECT_FALSE (oldUpper.exists());
    EXPECT_FALSE (oldBare.exists());
    EXPECT_TRUE (young.existsAsFile()) << "a file younger than the grace period may still be in use";
    EXPECT_TRUE (userData.existsAsFile());
    EXPECT_TRUE (notPrefix.existsAsFile());
    EXPECT_TRUE (folderLikeTemp.isDirectory());

    // Only temp_5678.exe is left to count; the old folder stays out of the count even without a
    // grace period.
    EXPECT_EQ (clearTempFiles (folder, std::chrono::milliseconds (0)), 1) << "no grace: the young file goes too";
    EXPECT_FALSE (young.exists());
}
