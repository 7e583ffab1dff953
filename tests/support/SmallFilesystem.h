#pragma once

#include "TemporaryDirectory.h"

#include <cstddef>
#include <filesystem>

namespace tessary::test
{
/** A filesystem of its own, of a few kilobytes in memory (tmpfs), mounted on a fresh folder while the object lives,
    so that a test can fill it and see what a full disk does. Mounting needs root: where it cannot be done,
    isMounted() says so and the test skips its case.

    @code
    SmallFilesystem disk (64);
    ASSERT_TRUE (disk.isMounted());
    ... put files under disk.path() ...
    disk.fill();  // from here on every write there fails with ENOSPC
    @endcode */
class SmallFilesystem
{
public:
    explicit SmallFilesystem (std::size_t kilobytes);
    ~SmallFilesystem();

    SmallFilesystem (const SmallFilesystem&) = delete;
    SmallFilesystem& operator= (const SmallFilesystem&) = delete;

    bool isMounted() const noexcept { return mounted; }

    const std::filesystem::path& path() const noexcept { return folder.path(); }

    /** Takes every block and every file entry left, with files of the test's own (under a folder named "filler"). */
    void fill() const;

    /** Gives the room that fill() took back. */
    void makeRoom() const;

private:
    TemporaryDirectory folder;
    bool mounted = false;
};
} // namespace tessary::test
