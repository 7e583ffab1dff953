#include "platform/system/FileReplacement.h"

#include "FileModeWatch.h"
#include "FileSizeLimit.h"
#include "FileText.h"
#include "SmallFilesystem.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using tessary::platform::FileReplacement;
using tessary::platform::removeStaleTemporaryFiles;
using tessary::platform::replaceFile;
using tessary::test::bytesOf;
using tessary::test::FileSizeLimit;
using tessary::test::MetadataChangeWatch;
using tessary::test::permissionBits;
using tessary::test::readText;
using tessary::test::ScopedUmask;
using tessary::test::SmallFilesystem;
using tessary::test::TemporaryDirectory;

namespace
{
bool write (const std::filesystem::path& file, const std::string& content)
{
    return (std::ofstream (file) << content).good();
}

/** The names in `folder`, sorted. */
std::vector<std::string> namesIn (const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator (folder))
        names.push_back (entry.path().filename().string());
    std::sort (names.begin(), names.end());
    return names;
}

/** A folder holding the replaced file, beside a file of the user's own elsewhere that links may lead to. */
class FileReplacementTest : public ::testing::Test
{
protected:
    ScopedUmask noMask { 0 };
    TemporaryDirectory root;
    std::filesystem::path folder = root.path() / "data", target = folder / "tessary.dat";
    std::filesystem::path usersFile = root.path() / "script.sh";

    void SetUp() override
    {
        ASSERT_TRUE (std::filesystem::create_directory (folder));
        ASSERT_TRUE (write (usersFile, "#!/bin/sh\necho the user's own\n"));
        std::filesystem::permissions (usersFile, std::filesystem::perms (0755));
    }

    void expectTheUsersFileUntouched() const
    {
        EXPECT_EQ (readText (usersFile), "#!/bin/sh\necho the user's own\n");
        EXPECT_EQ (permissionBits (usersFile), 0755);
    }
};
} // namespace

// Whatever stands at the target, only its name is replaced: what a link, symbolic or hard, leads to keeps its
// content and its mode, and the new file is owner-only, born so.
TEST_F (FileReplacementTest, OnlyTheNameOfWhatStandsAtTheTargetIsReplaced)
{
    struct Case
    {
        const char* name;
        std::function<void (const std::filesystem::path& place, const std::filesystem::path& usersFile)> plant;
    };
    const Case cases[] = {
        { "nothing", [] (const auto&, const auto&) {} },
        { "a plain file open to all", [] (const auto& place, const auto&)
          {
              write (place, "old");
              std::filesystem::permissions (place, std::filesystem::perms (0666));
          } },
        { "a symbolic link to the user's file", [] (const auto& place, const auto& users) { std::filesystem::create_symlink (users, place); } },
        { "a hard link to the user's file", [] (const auto& place, const auto& users) { std::filesystem::create_hard_link (users, place); } },
        { "a dangling link", [] (const auto& place, const auto& users)
          {
              std::filesystem::create_symlink (users.parent_path() / "nowhere", place);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::filesystem::remove (target);
        c.plant (target, usersFile);
        MetadataChangeWatch watch (folder);

        std::error_code error;
        ASSERT_TRUE (replaceFile (target, bytesOf ("new content"), true, &error)) << error.message();

        EXPECT_EQ (std::filesystem::symlink_status (target).type(), std::filesystem::file_type::regular);
        EXPECT_EQ (readText (target), "new content");
        EXPECT_EQ (permissionBits (target), 0600);
        EXPECT_FALSE (watch.sawChange()) << "a mode was changed after the file was made";
        EXPECT_EQ (namesIn (folder), std::vector<std::string> { "tessary.dat" }) << "a temporary file is left";
        EXPECT_FALSE (std::filesystem::exists (root.path() / "nowhere"));
        expectTheUsersFileUntouched();
    }
}

// Two writers of one file at once each write a temporary file of their own: both put their content in place whole,
// one after the other, and none fails for the other.
TEST_F (FileReplacementTest, WritersAtOnceNeverShareATemporaryFile)
{
    for (int round = 0; round < 40; ++round)
    {
        SCOPED_TRACE (round);
        FileReplacement first (target), second (target);
        ASSERT_TRUE (first.write (bytesOf ("first")));
        ASSERT_TRUE (second.write (bytesOf ("second")));
        ASSERT_TRUE (first.write (bytesOf (" whole")));
        ASSERT_TRUE (second.write (bytesOf (" whole")));

        EXPECT_TRUE (second.putInPlace());
        EXPECT_TRUE (first.putInPlace());
        EXPECT_EQ (readText (target), "first whole");
    }

    EXPECT_EQ (namesIn (folder), std::vector<std::string> { "tessary.dat" });
}

// Until it is put in place, the new content changes nothing at the target, and what was not put in place leaves
// nothing behind: a replacement dropped, one whose write fails, one that meets a folder at the target.
TEST_F (FileReplacementTest, WhatIsNotPutInPlaceLeavesTheTargetAndNothingElse)
{
    ASSERT_TRUE (write (target, "old"));

    {
        FileReplacement dropped (target);
        ASSERT_TRUE (dropped.write (bytesOf ("new")));
        ASSERT_TRUE (dropped.finish());
        EXPECT_EQ (readText (target), "old");
        EXPECT_EQ (namesIn (folder).size(), 2u) << "the finished content waits beside the target";
    }
    EXPECT_EQ (namesIn (folder), std::vector<std::string> { "tessary.dat" });

    {
        const FileSizeLimit limit (4);
        FileReplacement tooLarge (target);
        EXPECT_FALSE (tooLarge.write (bytesOf ("more than four bytes")) && tooLarge.putInPlace());
        EXPECT_EQ (tooLarge.getError(), std::errc::file_too_large);
    }
    EXPECT_EQ (readText (target), "old");
    EXPECT_EQ (namesIn (folder), std::vector<std::string> { "tessary.dat" });

    const auto subfolder = folder / "sub";
    ASSERT_TRUE (std::filesystem::create_directories (subfolder / "inside"));
    std::error_code error;
    EXPECT_FALSE (replaceFile (subfolder, bytesOf ("over a folder"), true, &error));
    EXPECT_TRUE (error == std::errc::is_a_directory || error == std::errc::directory_not_empty) << error.message();
    EXPECT_TRUE (std::filesystem::is_directory (subfolder / "inside"));
    EXPECT_EQ (namesIn (folder), (std::vector<std::string> { "sub", "tessary.dat" }));
}

// A full disk is said as the system says it, and the file there stays as it was. The disk is a small filesystem
// of the test's own.
TEST_F (FileReplacementTest, AFullDiskIsSaidAndKeepsTheFile)
{
    const SmallFilesystem disk (64);

    if (! disk.isMounted())
    {
        EXPECT_NE (::geteuid(), 0u) << "only a user who cannot mount skips this case";
        return;
    }

    const auto onDisk = disk.path() / "tessary.dat";
    ASSERT_TRUE (replaceFile (onDisk, bytesOf ("saved before"), true));
    disk.fill();

    std::error_code error;
    EXPECT_FALSE (replaceFile (onDisk, bytesOf (std::string (8192, 'n')), true, &error));
    EXPECT_EQ (error, std::errc::no_space_on_device) << error.message();
    EXPECT_EQ (readText (onDisk), "saved before");
    EXPECT_EQ (namesIn (disk.path()), (std::vector<std::string> { "filler", "tessary.dat" }));

    disk.makeRoom();
    EXPECT_TRUE (replaceFile (onDisk, bytesOf ("saved after"), true)) << "the next write, with room again";
    EXPECT_EQ (readText (onDisk), "saved after");
}

// What interrupted replacements left (a process killed while it wrote) goes once it is old enough to be no
// writer's still at work; nothing else in the folder does, a link named like a temporary file included.
TEST_F (FileReplacementTest, OnlyStaleTemporaryFilesOfTheTargetAreRemoved)
{
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours (1);
    const auto make = [&] (const std::string& name, bool aged)
    {
        ASSERT_TRUE (write (folder / name, "x"));
        if (aged)
            std::filesystem::last_write_time (folder / name, old);
    };

    make (".tessary.dat.part0123456789abcdef", true);
    make (".tessary.dat.part00000000000000ff", false);
    make (".other.dat.part0123456789abcdef", true);
    make ("tessary.dat", true);
    std::filesystem::create_symlink (usersFile, folder / ".tessary.dat.partfedcba9876543210");

    removeStaleTemporaryFiles (target, std::chrono::minutes (10));

    EXPECT_EQ (namesIn (folder), (std::vector<std::string> { ".other.dat.part0123456789abcdef", ".tessary.dat.part00000000000000ff",
                                                            ".tessary.dat.partfedcba9876543210", "tessary.dat" }));
    expectTheUsersFileUntouched();
}
