#include "platform/system/FileLock.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>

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

/** How many descriptors of this process are open on the file `path` names now. */
int descriptorsOpenOn (const std::filesystem::path& path)
{
    struct stat file {};
    if (::stat (path.c_str(), &file) != 0)
        return 0;

    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/fd"))
    {
        struct stat opened {};
        if (::stat (entry.path().c_str(), &opened) == 0 && opened.st_dev == file.st_dev && opened.st_ino == file.st_ino)
            ++count;
    }
    return count;
}

// A waiter has opened the lock file, and waits for its holder; meanwhile the name goes to a new file. When the
// holder lets go, the old file is no one's lock: the waiter takes the new one instead, so that the next caller,
// who opens the new one, finds it held.
TEST (FileLock, AWaiterTakesTheFileThatHasTheNameWhenItsTurnComes)
{
    tessary::test::TemporaryDirectory folder;
    const auto path = folder.path() / ".lock";
    auto holder = FileLock::acquire (path, shortWait);
    ASSERT_NE (holder, nullptr);

    auto waiter = std::async (std::launch::async, [&path] { return FileLock::acquire (path, std::chrono::seconds (30)); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (descriptorsOpenOn (path) < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    ASSERT_EQ (descriptorsOpenOn (path), 2) << "the waiter never opened the lock file";

    const auto replacement = folder.path() / "replacement";
    ::close (::open (replacement.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600));
    std::filesystem::rename (replacement, path);
    holder.reset();

    const auto taken = waiter.get();
    ASSERT_NE (taken, nullptr);
    EXPECT_TRUE (FileLock::attempt (path, shortWait).heldByAnother) << "two callers hold the lock at once";
}
} // namespace
