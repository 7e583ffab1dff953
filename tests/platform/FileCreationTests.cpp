#include "platform/system/FileCreation.h"

#include "FileModeWatch.h"
#include "FileSizeLimit.h"
#include "FileText.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>

using tessary::platform::NewFile;
using tessary::platform::writeNewFile;
using tessary::test::bytesOf;
using tessary::test::FileSizeLimit;
using tessary::test::MetadataChangeWatch;
using tessary::test::permissionBits;
using tessary::test::readText;
using tessary::test::ScopedUmask;
using tessary::test::TemporaryDirectory;

namespace
{
TEST (WriteNewFile, BornWithItsFinalModeUnderAnEmptyUmask)
{
    struct Case
    {
        const char* name;
        bool ownerOnly;
        std::string content;
        int mode;
    };

    const Case cases[] = {
        { "owner only", true, "secret bytes", 0600 },
        { "owner only, empty", true, "", 0600 },
        { "owner only, larger than a page", true, std::string (70000, 'h'), 0600 },
        { "shared", false, "plain bytes", 0666 },
    };

    const ScopedUmask noMask (0);

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        TemporaryDirectory folder;
        const auto file = folder.path() / "hrtf";
        MetadataChangeWatch watch (folder.path());

        ASSERT_TRUE (writeNewFile (file, bytesOf (testCase.content), testCase.ownerOnly));

        // The final mode with nothing narrowing it, and no chmod on the way: the file never had another mode.
        EXPECT_EQ (permissionBits (file), testCase.mode);
        EXPECT_FALSE (watch.sawChange());
        EXPECT_EQ (readText (file), testCase.content);
    }
}

TEST (WriteNewFile, UmaskStillNarrowsTheSharedMode)
{
    const ScopedUmask mask (027);
    TemporaryDirectory folder;

    ASSERT_TRUE (writeNewFile (folder.path() / "a", bytesOf ("x"), false));
    ASSERT_TRUE (writeNewFile (folder.path() / "b", bytesOf ("x"), true));
    EXPECT_EQ (permissionBits (folder.path() / "a"), 0640);
    EXPECT_EQ (permissionBits (folder.path() / "b"), 0600);
}

TEST (WriteNewFile, NeverTouchesWhatIsAlreadyThere)
{
    const ScopedUmask noMask (0);
    TemporaryDirectory folder;

    const auto existing = folder.path() / "existing";
    std::ofstream (existing) << "keep me";
    std::filesystem::permissions (existing, std::filesystem::perms (0644));

    const auto target = folder.path() / "target";
    std::ofstream (target) << "link target";
    const auto link = folder.path() / "link";
    std::filesystem::create_symlink (target, link);

    const auto dangling = folder.path() / "dangling";
    std::filesystem::create_symlink (folder.path() / "nowhere", dangling);

    const auto hardLink = folder.path() / "hard link";
    std::filesystem::create_hard_link (existing, hardLink);

    const auto subfolder = folder.path() / "sub";
    std::filesystem::create_directory (subfolder);

    for (const bool ownerOnly : { true, false })
    {
        SCOPED_TRACE (ownerOnly ? "owner only" : "shared");
        EXPECT_FALSE (writeNewFile (existing, bytesOf ("overwritten"), ownerOnly));
        EXPECT_FALSE (writeNewFile (link, bytesOf ("through the link"), ownerOnly));
        EXPECT_FALSE (writeNewFile (dangling, bytesOf ("made through the link"), ownerOnly));
        EXPECT_FALSE (writeNewFile (hardLink, bytesOf ("through the hard link"), ownerOnly));
        EXPECT_FALSE (writeNewFile (subfolder, bytesOf ("over a folder"), ownerOnly));
        EXPECT_FALSE (writeNewFile (folder.path() / "missing" / "file", bytesOf ("no parent"), ownerOnly));
    }

    EXPECT_EQ (readText (existing), "keep me");
    EXPECT_EQ (permissionBits (existing), 0644);
    EXPECT_EQ (readText (target), "link target");
    EXPECT_FALSE (std::filesystem::exists (folder.path() / "nowhere"));
    EXPECT_TRUE (std::filesystem::is_symlink (dangling));
    EXPECT_TRUE (std::filesystem::is_directory (subfolder));
    EXPECT_FALSE (std::filesystem::exists (folder.path() / "missing"));
}

TEST (WriteNewFile, FailedWriteLeavesNothingBehind)
{
    // A file-size limit below the content makes the write itself fail after the file has been created.
    TemporaryDirectory folder;
    const auto file = folder.path() / "hrtf";
    const std::string content (20000, 'h');

    {
        const FileSizeLimit limit (4096);
        NewFile made (file, true);
        EXPECT_FALSE (made.write (bytesOf (content)) && made.finish());
        EXPECT_EQ (made.getError(), std::errc::file_too_large) << "the system's reason is kept";
    }

    EXPECT_FALSE (std::filesystem::exists (file));
    EXPECT_TRUE (writeNewFile (file, bytesOf (content), true));
}
} // namespace
