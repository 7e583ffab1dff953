/*
 * Checks how a launch outcome becomes a refusal: the reason, the place it names and the text the
 * user gets. Three of the tests hand an outcome to `LaunchRefusal::forOutcome` and read the line
 * for standard error, so no second process or running instance is needed. For an unusable channel
 * the outcome alone does not settle the reason, so that test first plants something at the channel
 * file. The last test skips `forOutcome` and builds refusals straight from their reasons, to go
 * through the window's message in each listed language.
 */
#include "app/LaunchRefusal.h"
#include "core/AppInfo.h"
#include "localisation/Localisation.h"

#include "PlantedFiles.h"
#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace tessary;
using tessary::test::ScopedEnvironment;
using tessary::test::TemporaryDirectory;

namespace
{
class LaunchRefusalOf : public ::testing::Test
{
protected:
    // Must stay declared before `dataRoot`, whose initialiser takes its path from here.
    TemporaryDirectory root;
    ScopedEnvironment dataRoot { "TESSARY_DATA_ROOT", (root.path() / "data").string() };

    // The language test leaves the last language of its loop, French, installed. Going back to
    // English here, rather than at the end of that test, also covers a test that stops early, and
    // the other tests compare English text.
    ~LaunchRefusalOf() override { installTranslation (LanguageId::english); }

    static std::filesystem::path channelFile() { return SingleInstance::getChannelFile().getFullPathName().toStdString(); }
};
} // namespace

// A data folder that cannot be made or opened is named, and so is what the user can do about it.
TEST_F (LaunchRefusalOf, AnUnusableDataFolderNamesIt)
{
    // The outcome is passed in by hand, so the folder itself need not be broken first.
    const auto refusal = LaunchRefusal::forOutcome (SingleInstance::Outcome::dataFolderUnusable);
    EXPECT_EQ (refusal.getReason(), LaunchRefusal::Reason::dataFolderUnusable);
    EXPECT_EQ (refusal.getPlace(), getProgramDataFolder());
    EXPECT_TRUE (refusal.describeForStandardError().contains ("its data folder " + getProgramDataFolder().getFullPathName()
                                                              + " cannot be made or opened"))
        << refusal.describeForStandardError();
}

// A channel file that is not the running instance's: the user is told what stands there in its place.
TEST_F (LaunchRefusalOf, AChannelFileThatIsNotTheRunningInstancesNamesWhatStandsThere)
{
    struct Case
    {
        const char* name;
        // Puts the case's file in place; false when this user may not make such a file, and the
        // case is then skipped.
        std::function<bool()> plant;
        LaunchRefusal::Reason reason;
        // Must follow the channel file's path directly in the line, hence the leading space.
        const char* said;
    };
    // Another user's file and this user's own hold the same text, so only the owner tells those
    // two cases apart. The last two cases share one reason: a plain file of the user's and no file
    // at all both count as leading elsewhere.
    const Case cases[] = {
        { "folder", [] { return std::filesystem::create_directory (channelFile()); }, LaunchRefusal::Reason::channelIsAFolder,
          " is a folder" },
        { "link", []
          {
              // Reports failure by throwing, so the lambda can simply return true. The target is a
              // device, yet the expected reason is the link: the check has to look at the link
              // itself, not at what it leads to.
              std::filesystem::create_symlink ("/dev/zero", channelFile());
              return true;
          }, LaunchRefusal::Reason::channelIsALink, " is a symbolic link" },
        { "named pipe", [] { return ::mkfifo (channelFile().c_str(), 0600) == 0; }, LaunchRefusal::Reason::channelIsANamedPipe,
          " is a named pipe" },
        { "socket", [] { return tessary::test::makeSocketFile (channelFile()); }, LaunchRefusal::Reason::channelIsASocket,
          " is a socket" },
        { "device", [] { return tessary::test::makeDeviceFile (channelFile()); }, LaunchRefusal::Reason::channelIsADevice,
          " is a device file" },
        { "another user's file", [] { return tessary::test::makeFileOfAnotherUser (channelFile(), "1 a"); },
          LaunchRefusal::Reason::channelIsAFileOfAnotherUser, " belongs to another user" },
        { "a file of this user's", [] { return (std::ofstream (channelFile()) << "1 a").good(); },
          LaunchRefusal::Reason::channelLeadsElsewhere, " has been replaced and does not lead to it" },
        { "nothing, since the launch looked", [] { return true; }, LaunchRefusal::Reason::channelLeadsElsewhere,
          " has been replaced and does not lead to it" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // What the previous case planted has to go: `create_directory` and `mkfifo` do not succeed
        // on a name already taken, and the last case needs the name free. A link is removed
        // without touching its target.
        std::filesystem::remove_all (root.path() / "data");
        std::filesystem::create_directories (channelFile().parent_path());

        if (! c.plant())
        {
            // Root is expected to manage every plant, so a false there fails the test instead of
            // passing as a skip.
            EXPECT_NE (::geteuid(), 0u) << "only a user who cannot give files away or make devices skips this case";
            continue;
        }

        // All the cases pass this same outcome, so the differing reasons can only come from what
        // stands at the channel file now; the plant has to come first.
        const auto refusal = LaunchRefusal::forOutcome (SingleInstance::Outcome::channelUnusable);
        EXPECT_EQ (refusal.getReason(), c.reason);
        EXPECT_EQ (refusal.getPlace(), SingleInstance::getChannelFile());
        EXPECT_TRUE (refusal.describeForStandardError().contains (SingleInstance::getChannelFile().getFullPathName() + c.said))
            << refusal.describeForStandardError();
    }
}

// Of a running instance that did not take the launch, the user is told why, and which data folder it runs on.
TEST_F (LaunchRefusalOf, ARunningInstanceThatDidNotTakeTheLaunchNamesTheDataFolderAndWhy)
{
    struct Case
    {
        SingleInstance::Outcome outcome;
        LaunchRefusal::Reason reason;
        const char* why;
    };
    const Case cases[] = {
        { SingleInstance::Outcome::noAnswer, LaunchRefusal::Reason::instanceDoesNotAnswer, " and did not answer within 15 s" },
        { SingleInstance::Outcome::runningInstanceOutOfFiles, LaunchRefusal::Reason::instanceOutOfFiles,
          " but has as many files open as it may" },
        { SingleInstance::Outcome::channelUnwritable, LaunchRefusal::Reason::channelCannotBeWritten,
          ", but no file can be written there (No space left on device), so it could not write the channel file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.why);
        // The system's reason goes in with every outcome, but only the text expected for
        // `channelUnwritable` quotes it.
        const auto refusal = LaunchRefusal::forOutcome (c.outcome, "No space left on device");
        EXPECT_EQ (refusal.getReason(), c.reason);
        // The place is the data folder even where the channel file is what could not be written.
        EXPECT_EQ (refusal.getPlace(), getProgramDataFolder());
        EXPECT_TRUE (refusal.describeForStandardError().contains (getProgramDataFolder().getFullPathName() + c.why))
            << refusal.describeForStandardError();
    }
}

// The window shows the path on its own, between what stands in the way and what the user can do: every
// translation of every refusal has the two, and no placeholder left.
TEST_F (LaunchRefusalOf, EveryMessageInEveryLanguageHasTheTwoPartsAroundThePlace)
{
    // Written out by hand: a reason added to the enum is not checked until it is listed here too.
    const LaunchRefusal::Reason reasons[] = {
        LaunchRefusal::Reason::dataFolderUnusable, LaunchRefusal::Reason::channelIsAFolder, LaunchRefusal::Reason::channelIsALink,
        LaunchRefusal::Reason::channelIsANamedPipe, LaunchRefusal::Reason::channelIsASocket, LaunchRefusal::Reason::channelIsADevice,
        LaunchRefusal::Reason::channelIsAFileOfAnotherUser, LaunchRefusal::Reason::channelLeadsElsewhere,
        LaunchRefusal::Reason::channelCannotBeWritten, LaunchRefusal::Reason::instanceDoesNotAnswer,
        LaunchRefusal::Reason::instanceOutOfFiles,
    };

    for (const int language : { LanguageId::english, LanguageId::japanese, LanguageId::spanish, LanguageId::german, LanguageId::french })
    {
        installTranslation (language);

        for (const auto reason : reasons)
        {
            SCOPED_TRACE (testing::Message() << "language " << language << ", reason " << (int) reason);
            // Built after the translation is installed, and from the reason directly, so nothing
            // has to be planted on disk.
            const auto message = LaunchRefusal (reason, getProgramDataFolder(), "a system reason").getMessage();

            for (const auto& part : { message.title, message.beforePlace, message.afterPlace })
            {
                // Trimmed first, so that a part holding only spaces counts as empty.
                EXPECT_TRUE (part.trim().isNotEmpty());
                EXPECT_FALSE (part.contains ("{_}")) << part;
            }

            // Comparing two booleans checks both directions: the 15 seconds must appear for
            // `instanceDoesNotAnswer` and must be absent for the others. For `channelIsAFolder`,
            // say, both sides have to be false. The next check does the same for the system's
            // reason, which is passed in for each reason but may show only for
            // `channelCannotBeWritten`.
            EXPECT_EQ (message.beforePlace.contains ("15"), reason == LaunchRefusal::Reason::instanceDoesNotAnswer) << message.beforePlace;
            EXPECT_EQ (message.beforePlace.contains ("a system reason"), reason == LaunchRefusal::Reason::channelCannotBeWritten)
                << message.beforePlace;
        }
    }
}
