#include "platform/system/FileReading.h"

#include "PlantedFiles.h"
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

using namespace tessary::platform;
using tessary::test::TemporaryDirectory;

namespace
{
constexpr std::size_t limit = 16;

bool write (const std::filesystem::path& path, const std::string& content)
{
    return (std::ofstream (path) << content).good();
}
} // namespace

TEST (ReadPlainFile, GivesAPlainFileWholeUpToTheLimit)
{
    TemporaryDirectory folder;
    const auto file = folder.path() / "file";

    struct Case
    {
        std::string content;
        bool read;
    };
    const Case cases[] = {
        { "", true },
        { "port token", true },
        { std::string (limit, 'a'), true },
        { std::string (limit + 1, 'a'), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.content.size());
        ASSERT_TRUE (write (file, c.content));
        const auto read = readPlainFile (file, limit, FileOwner::thisUser);
        EXPECT_EQ (read.has_value(), c.read);
        if (read.has_value())
        {
            EXPECT_EQ (*read, c.content);
        }
    }
}

// Whoever can write the folder may put anything in place of a file of the application's: nothing of it is
// followed, waited on or read on without end. A named pipe without a writer would hold an open that waits, and a
// link to /dev/zero a read that never ends: the read is done on a thread of its own, and where it still waits the
// pipe's other end is opened, so that the test ends.
TEST (ReadPlainFile, ReadsNothingElseThatStandsInPlaceOfAFile)
{
    struct Case
    {
        const char* name;
        std::function<bool (const std::filesystem::path& place, const std::filesystem::path& plainFile)> plant;
    };
    const Case cases[] = {
        { "nothing", [] (const auto&, const auto&) { return true; } },
        { "folder", [] (const auto& place, const auto&) { return std::filesystem::create_directory (place); } },
        { "link to a plain file", [] (const auto& place, const auto& plainFile)
          {
              std::filesystem::create_symlink (plainFile, place);
              return true;
          } },
        { "link to /dev/zero", [] (const auto& place, const auto&)
          {
              std::filesystem::create_symlink ("/dev/zero", place);
              return true;
          } },
        { "named pipe", [] (const auto& place, const auto&) { return ::mkfifo (place.c_str(), 0600) == 0; } },
        { "socket", [] (const auto& place, const auto&) { return tessary::test::makeSocketFile (place); } },
        { "device", [] (const auto& place, const auto&) { return tessary::test::makeDeviceFile (place); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryDirectory folder;
        const auto place = folder.path() / "place", plainFile = folder.path() / "plain";
        ASSERT_TRUE (write (plainFile, "text"));

        if (! c.plant (place, plainFile))
        {
            EXPECT_NE (::geteuid(), 0u) << "only a user who cannot make devices skips this case";
            continue;
        }

        auto read = std::async (std::launch::async, [&] { return readPlainFile (place, limit, FileOwner::anyone); });
        EXPECT_EQ (read.wait_for (std::chrono::seconds (20)), std::future_status::ready) << "the read waits";

        while (read.wait_for (std::chrono::milliseconds (10)) != std::future_status::ready)
            ::close (::open (place.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));

        EXPECT_FALSE (read.get().has_value());
    }
}

TEST (ReadPlainFile, AFileOfAnotherUserIsReadOnlyWhereAnyOwnerWillDo)
{
    TemporaryDirectory folder;
    const auto file = folder.path() / "foreign", own = folder.path() / "own";
    ASSERT_TRUE (write (own, "text"));
    EXPECT_TRUE (isOwnedByThisUser (own));
    EXPECT_FALSE (isOwnedByThisUser (folder.path() / "missing"));

    if (! tessary::test::makeFileOfAnotherUser (file, "text"))
    {
        EXPECT_NE (::geteuid(), 0u) << "only a user who cannot give files away skips this case";
        return;
    }

    EXPECT_FALSE (readPlainFile (file, limit, FileOwner::thisUser).has_value());
    EXPECT_EQ (readPlainFile (file, limit, FileOwner::anyone), "text");
    EXPECT_FALSE (isOwnedByThisUser (file));
}

// What another process appends while the file is read is not read: the reader stops where the file stood when it
// was opened, however much it grows meanwhile.
TEST (ReadPlainFileInPieces, AFileThatGrowsWhileReadIsReadAsFarAsItReachedWhenOpened)
{
    TemporaryDirectory folder;
    const auto file = folder.path() / "growing";
    const std::string before (200000, 'b');
    ASSERT_TRUE (write (file, before));

    std::string read;
    int pieces = 0;
    const bool whole = readPlainFileInPieces (file, FileOwner::thisUser, [&] (std::span<const char> piece)
    {
        if (pieces++ == 0)
            std::ofstream (file, std::ios::app) << std::string (1000000, 'a');

        read.append (piece.data(), piece.size());
        return true;
    });

    EXPECT_TRUE (whole);
    EXPECT_GT (pieces, 1) << "the file grew only after the reading was over";
    EXPECT_EQ (std::filesystem::file_size (file), before.size() + 1000000);
    EXPECT_EQ (read, before);
}
