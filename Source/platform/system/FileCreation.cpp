#include "platform/system/FileCreation.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessary::platform
{
namespace
{
bool writeAll (int fd, std::span<const std::byte> bytes)
{
    while (! bytes.empty())
    {
        const auto written = ::write (fd, bytes.data(), bytes.size());

        if (written > 0)
            bytes = bytes.subspan (static_cast<std::size_t> (written));
        else if (written == 0 || errno != EINTR)
            return false;
    }

    return true;
}
} // namespace

bool writeNewFile (const std::filesystem::path& file, std::span<const std::byte> bytes, bool ownerOnly)
{
    // O_EXCL refuses any existing entry, a symbolic link included, so the mode below always applies to a
    // file this call has just made; the umask can only narrow it.
    const mode_t mode = ownerOnly ? S_IRUSR | S_IWUSR : S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
    const int fd = ::open (file.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);

    if (fd < 0)
        return false;

    bool written = writeAll (fd, bytes) && ::fsync (fd) == 0;

    // A failed close can report a write the kernel could not complete.
    written = ::close (fd) == 0 && written;

    if (! written)
        ::unlink (file.c_str());

    return written;
}
} // namespace tessary::platform
