#include "platform/FileLock.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using tessary::platform::FileLock;

namespace
{
constexpr std::chrono::milliseconds shortWait { 50 };

TEST (FileLock, IsMadeOwnerOnlyAndHeldByOneHolderAtATime)
{
    tessary::test::TemporaryDirectory folder;
    const auto path = folder.path() / ".lock";

    auto first = FileLock::acquire (path, shortWait);
    ASSERT_NE (first, nullptr);

    struct stat status {};
    ASSERT_EQ (::stat (path.c_str(), &status), 0);
    EXPECT_EQ (status.st_mode & 0777, 0600u);

    EXPECT_EQ (FileLock::acquire (path, shortWait), nullptr) << "a second holder while the first holds it";

    // Freed while a waiter waits: the waiter gets it.
    std::thread release ([&first] { std::this_thread::sleep_for (std::chrono::milliseconds (100)); first.reset(); });
    EXPECT_NE (FileLock::acquire (path, std::chrono::seconds (10)), nullptr);
    release.join();
}

TEST (FileLock, OwnFileOpenToOthersIsNarrowed)
{
    tessary::test::TemporaryDirectory folder;
    const auto path = folder.path() / ".lock";
    ::close (::open (path.c_str(), O_CREAT | O_WRONLY, 0600));
    ASSERT_EQ (::chmod (path.c_str(), 0666), 0);

    EXPECT_NE (FileLock::acquire (path, shortWait), nullptr);

    struct stat status {};
    ASSERT_EQ (::stat (path.c_str(), &status), 0);
    EXPECT_EQ (status.st_mode & 0777, 0600u);
}

TEST (FileLock, PlantedLinkFolderOrOtherUsersFileIsRefused)
{
    tessary::test::TemporaryDirectory folder;
    const auto target = folder.path() / "target";
    const auto link = folder.path() / "link";
    const auto directory = folder.path() / "directory";
    const auto foreign = folder.path() / "foreign";

    ASSERT_EQ (::symlink (target.c_str(), link.c_str()), 0);
    std::filesystem::create_directory (directory);

    EXPECT_EQ (FileLock::acquire (link, shortWait), nullptr);
    EXPECT_FALSE (std::filesystem::exists (target)) << "the link was followed";
    EXPECT_EQ (FileLock::acquire (directory, shortWait), nullptr);

    ::close (::open (foreign.c_str(), O_CREAT | O_WRONLY, 0600));

    if (::chown (foreign.c_str(), 65534, 65534) == 0)
    {
        EXPECT_EQ (FileLock::acquire (foreign, shortWait), nullptr);
    }
    else
    {
        EXPECT_NE (::geteuid(), 0u) << "only a user who cannot give files away skips this case";
    }
}

// A caller that finds the lock busy may wait for its holder; one that cannot use the file must not.
TEST (FileLock, AttemptTellsABusyLockFromAnUnusableFile)
{
    tessary::test::TemporaryDirectory folder;
    const auto held = folder.path() / "held";
    const auto link = folder.path() / "link";
    const auto directory = folder.path() / "directory";
    const auto holder = FileLock::acquire (held, shortWait);
    ASSERT_NE (holder, nullptr);
    ASSERT_EQ (::symlink (held.c_str(), link.c_str()), 0);
    std::filesystem::create_directory (directory);

    struct Case
    {
        const char* name;
        std::filesystem::path file;
        bool taken;
        bool heldByAnother;
    };
    const Case cases[] = {
        { "free", folder.path() / "free", true, false },
        { "held by another", held, false, true },
        { "link to the held file", link, false, false },
        { "folder", directory, false, false },
        { "in a missing folder", folder.path() / "missing" / "lock", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto attempt = FileLock::attempt (c.file, shortWait);
        EXPECT_EQ (attempt.lock != nullptr, c.taken);
        EXPECT_EQ (attempt.heldByAnother, c.heldByAnother);
    }
}
} // namespace
