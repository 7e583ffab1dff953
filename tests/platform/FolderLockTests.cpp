/*
 * Checks that a slot of a folder has one holder at a time, among the threads of one process and
 * between processes, and that it can be taken again once the holder lets go or is killed. The
 * cases take a lock through acquire, which gives null on failure, or through attempt, whose result
 * also tells whether another holder was the reason. The returned object is the hold, so a test
 * keeps it in a local for as long as the slot must stay taken. Each case works in temporary
 * folders of its own and so cannot disturb another.
 */
#include "platform/system/FolderLock.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <latch>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

using tessary::platform::FolderLock;
using tessary::test::TemporaryDirectory;
using Slot = FolderLock::Slot;

namespace
{
// Kept short because a check that expects a refusal may wait it out in full.
constexpr std::chrono::milliseconds shortWait { 50 };

// A lock that the attempt does win goes with the temporary result at the end of the statement, so
// asking does not leave the slot taken.
bool isHeldByAnother (const std::filesystem::path& folder, Slot slot)
{
    return FolderLock::attempt (folder, slot, shortWait).heldByAnother;
}

TEST (FolderLock, OneHolderPerFolderAndSlotAtATime)
{
    TemporaryDirectory folder, other;

    auto first = FolderLock::acquire (folder.path(), Slot::instance, shortWait);
    ASSERT_NE (first, nullptr);

    const auto second = FolderLock::attempt (folder.path(), Slot::instance, shortWait);
    EXPECT_EQ (second.lock, nullptr) << "a second holder while the first holds it";
    EXPECT_TRUE (second.heldByAnother);

    EXPECT_NE (FolderLock::acquire (folder.path(), Slot::session, shortWait), nullptr) << "the other slot is free";
    EXPECT_NE (FolderLock::acquire (other.path(), Slot::instance, shortWait), nullptr) << "another folder is free";

    // The waiter may begin before or after the reset, and must get the lock in either order. The
    // 30 seconds only bound a failure.
    auto waiter = std::async (std::launch::async, [&] { return FolderLock::acquire (folder.path(), Slot::instance, std::chrono::seconds (30)); });
    first.reset();
    EXPECT_NE (waiter.get(), nullptr) << "a waiter takes it once it is let go";
}

// Launches that start together find one holder among them.
TEST (FolderLock, TakersThatStartTogetherFindOneHolder)
{
    constexpr int takers = 16;

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        TemporaryDirectory folder;
        // The first latch lets the takers go together. The second keeps every result alive until
        // all 16 have tried: without it an early winner could return and let go, a later taker
        // would win too, and the round would count two holders.
        std::latch start (takers), decided (takers);
        std::vector<std::future<bool>> taken;

        // Each taker needs a thread of its own, since it blocks at the latch until the other 15
        // arrive.
        for (int i = 0; i < takers; ++i)
            taken.push_back (std::async (std::launch::async, [&]
            {
                start.arrive_and_wait();
                const auto attempt = FolderLock::attempt (folder.path(), Slot::instance, std::chrono::milliseconds (0));
                decided.arrive_and_wait();
                return attempt.lock != nullptr;
            }));

        int holders = 0;
        for (auto& t : taken)
            holders += t.get() ? 1 : 0;
        EXPECT_EQ (holders, 1);
    }
}

// Held on the folder itself: whatever becomes of the names in it, a lock file of an earlier version among them,
// no second holder gets in.
TEST (FolderLock, NoRemovalOrReplacementOfANameInTheFolderEndsIt)
{
    struct Case
    {
        const char* name;
        std::function<void (const std::filesystem::path& folder)> change;
    };
    const Case cases[] = {
        { "every file removed", [] (const auto& folder)
          {
              for (const auto& entry : std::filesystem::directory_iterator (folder))
                  std::filesystem::remove_all (entry.path());
          } },
        { "every file replaced by a new one", [] (const auto& folder)
          {
              for (const auto* name : { "instance.lock", "instance.channel", "tessary.dat" })
              {
                  std::ofstream (folder / "new") << "new";
                  // The rename puts a different file under the name in one step, so a lock tied to
                  // the old file would go unseen by whoever opens the name afterwards.
                  std::filesystem::rename (folder / "new", folder / name);
              }
          } },
        { "a folder and a link put at the names", [] (const auto& folder)
          {
              std::filesystem::remove (folder / "instance.lock");
              std::filesystem::create_directory (folder / "instance.lock");
              std::filesystem::remove (folder / "instance.channel");
              std::filesystem::create_symlink ("/dev/null", folder / "instance.channel");
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryDirectory folder;
        for (const auto* name : { "instance.lock", "instance.channel", "tessary.dat" })
            std::ofstream (folder.path() / name) << "x";

        const auto holder = FolderLock::acquire (folder.path(), Slot::instance, shortWait);
        ASSERT_NE (holder, nullptr);

        c.change (folder.path());
        EXPECT_TRUE (isHeldByAnother (folder.path(), Slot::instance)) << "a second holder got in";
    }
}

// Another process holds it until it ends, however it ends.
TEST (FolderLock, AHolderThatIsKilledLetsItGo)
{
    TemporaryDirectory folder;
    int told[2];
    ASSERT_EQ (::pipe (told), 0);

    const pid_t holder = ::fork();
    ASSERT_GE (holder, 0);

    if (holder == 0)
    {
        // Taken after the fork, so the lock belongs to the child alone and the parent has no share
        // in it.
        const auto lock = FolderLock::acquire (folder.path(), Slot::instance, shortWait);
        const char taken = lock != nullptr ? 1 : 0;
        [[maybe_unused]] const auto written = ::write (told[1], &taken, 1);
        ::pause();
        ::_exit (0);
    }

    ::close (told[1]);
    // The read blocks until the child has tried for the lock, so the checks below cannot run too
    // early. With the parent's write end closed, a child that died first gives end of file, 0
    // bytes, instead of a hang.
    char taken = 0;
    ASSERT_EQ (::read (told[0], &taken, 1), 1);
    ::close (told[0]);
    ASSERT_EQ (taken, 1);

    EXPECT_TRUE (isHeldByAnother (folder.path(), Slot::instance));
    EXPECT_NE (FolderLock::acquire (folder.path(), Slot::session, shortWait), nullptr);

    ::kill (holder, SIGKILL);
    // The kill only sends the signal; once the child has been waited for, its descriptors are
    // closed. SIGKILL runs no destructor, so the release tested here cannot come from the lock
    // object.
    ASSERT_EQ (::waitpid (holder, nullptr, 0), holder);
    EXPECT_NE (FolderLock::acquire (folder.path(), Slot::instance, shortWait), nullptr);
}

// A folder that cannot be opened is never taken for a free lock, nor for a held one.
TEST (FolderLock, AFolderThatCannotBeOpenedGivesNoLock)
{
    TemporaryDirectory root;
    std::ofstream (root.path() / "file") << "x";

    // One place does not exist, the other exists but is no folder.
    for (const auto& place : { root.path() / "missing", root.path() / "file" })
    {
        SCOPED_TRACE (place.filename().string());
        const auto attempt = FolderLock::attempt (place, Slot::instance, shortWait);
        EXPECT_EQ (attempt.lock, nullptr);
        EXPECT_FALSE (attempt.heldByAnother);
    }
}
} // namespace
