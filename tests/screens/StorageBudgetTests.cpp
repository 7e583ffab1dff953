// How much of the profile pages may fill: the files counted toward it (not WebKit's HTTP cache, not what a link
// points at), and the budget as a share of the volume that holds the profile.
#include "screens/browser/engine/StorageBudget.h"

#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include <sys/stat.h>

using tessary::StorageBudget;
using tessary::test::TemporaryDirectory;

namespace
{
// The folders are made first because an output stream creates no directories. The stream is a
// temporary, so it is flushed and closed when the statement ends and the full size is on disk
// before anything measures it.
void writeFile (const std::filesystem::path& file, std::size_t bytes)
{
    std::filesystem::create_directories (file.parent_path());
    std::ofstream (file, std::ios::binary) << std::string (bytes, 'x');
}

/** The capacity of the volume that holds `folder` in bytes, as df reports it. */
double capacityByDf (const std::filesystem::path& folder)
{
    // pclose as the deleter ends the pipe on every return path. df prints a heading and then the
    // number, so both must be read for the result to count; otherwise 0 comes back, which the
    // caller rejects. The width 63 leaves room for the terminator in the 64 bytes of the header.
    const std::unique_ptr<FILE, int (*) (FILE*)> df (popen (("df -B1 --output=size '" + folder.string() + "'").c_str(), "r"), pclose);
    char header[64] = {};
    double capacity = 0;
    return df != nullptr && std::fscanf (df.get(), "%63s %lf", header, &capacity) == 2 ? capacity : 0;
}
} // namespace

TEST (StorageBudget, CountsThePlainFilesOfTheProfileButTheHttpCacheAndWhatLinksPointAt)
{
    const TemporaryDirectory outside;
    writeFile (outside.path() / "large", 300000);
    writeFile (outside.path() / "folder" / "inside", 200000);

    const TemporaryDirectory profile;
    writeFile (profile.path() / "Cookies", 1000);
    writeFile (profile.path() / "storage" / "a" / "b" / "c" / "record", 20000);
    writeFile (profile.path() / "databases" / "indexeddb" / "blob", 300);
    writeFile (profile.path() / "Cache" / "WebKitCache" / "Version 17" / "Records" / "entry", 500000);
    writeFile (profile.path() / "Cache" / "CacheStorage" / "record", 4000);
    std::filesystem::create_symlink (outside.path() / "large", profile.path() / "link");
    std::filesystem::create_directory_symlink (outside.path() / "folder", profile.path() / "storage" / "linked");
    // A link back to the profile itself: a walk that followed it would count the files again or
    // never end.
    std::filesystem::create_directory_symlink (profile.path(), profile.path() / "storage" / "loop");
    // A pipe is neither a folder nor a plain file, so it must add nothing.
    ASSERT_EQ (mkfifo ((profile.path() / "pipe").c_str(), 0600), 0);

    EXPECT_EQ (StorageBudget::sizeOf (profile.path()), 1000u + 20000u + 300u + 4000u);
    EXPECT_EQ (StorageBudget::sizeOf (profile.path() / "missing"), 0u);
}

TEST (StorageBudget, IsAShareOfTheVolumeThatHoldsTheProfileEvenBeforeItExists)
{
    const TemporaryDirectory data;
    // Asked of the parent, since df needs a folder that exists, while the second folder below does
    // not yet.
    const double capacity = capacityByDf (data.path());
    ASSERT_GT (capacity, 0);

    for (const auto& folder : { data.path(), data.path() / "EBWebView" / "not yet" })
    {
        SCOPED_TRACE (folder.string());
        // Share times capacity must give the budget back; one byte of tolerance absorbs the
        // rounding of the division.
        EXPECT_NEAR (StorageBudget::shareOf (StorageBudget::siteBytes, folder) * capacity, double (StorageBudget::siteBytes), 1.0);
    }

    // Twice the capacity would be a share of 2, so this shows the cap at 1.
    EXPECT_EQ (StorageBudget::shareOf (std::uint64_t (capacity) * 2, data.path()), 1.0) << "more than the volume";
    EXPECT_EQ (StorageBudget::shareOf (StorageBudget::siteBytes, "no/such/folder"), 1.0) << "a volume that cannot be asked";
}
