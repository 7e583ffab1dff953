#include "SmallFilesystem.h"

#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace tessary::test
{
SmallFilesystem::SmallFilesystem (std::size_t kilobytes)
{
    const auto options = "size=" + std::to_string (kilobytes) + "k,nr_inodes=64,mode=0755";
    mounted = ::mount ("tessary-test", folder.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallFilesystem::~SmallFilesystem()
{
    // Detached even where a process of the test still has a file open there; the folder goes after.
    if (mounted)
        ::umount2 (folder.path().c_str(), MNT_DETACH);
}

void SmallFilesystem::fill() const
{
    const auto filler = folder.path() / "filler";
    std::error_code ignored;
    std::filesystem::create_directory (filler, ignored);

    // Large files first, then smaller ones for what is left, then empty ones for the file entries.
    const std::string block (4096, 'f');

    for (int i = 0;; ++i)
    {
        const int fd = ::open ((filler / std::to_string (i)).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);

        if (fd < 0)
            break;

        for (std::size_t size = block.size(); size > 0;)
            if (::write (fd, block.data(), size) < 0)
                size /= 2;

        ::close (fd);
    }
}

void SmallFilesystem::makeRoom() const
{
    std::error_code ignored;
    std::filesystem::remove_all (folder.path() / "filler", ignored);
}
} // namespace tessary::test
