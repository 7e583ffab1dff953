#include "platform/system/FileCreation.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessary::platform
{
NewFile::NewFile (std::filesystem::path file, bool ownerOnly) : path (std::move (file))
{
    // O_EXCL refuses any existing entry, a symbolic link included, and a hard link is an existing entry too: the
    // mode below always applies to a file this call has just made, and the umask can only narrow it.
    const mode_t mode = ownerOnly ? S_IRUSR | S_IWUSR : S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;
    fd = ::open (path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, mode);

    if (fd < 0)
        error = std::error_code (errno, std::generic_category());
}

NewFile::~NewFile()
{
    if (fd < 0)
        return;

    ::close (fd);
    ::unlink (path.c_str());
}

bool NewFile::write (std::span<const std::byte> bytes)
{
    while (fd >= 0 && ! error && ! bytes.empty())
    {
        const auto written = ::write (fd, bytes.data(), bytes.size());

        if (written > 0)
            bytes = bytes.subspan (static_cast<std::size_t> (written));
        else if (written == 0)
            fail (EIO);
        else if (errno != EINTR)
            fail (errno);
    }

    return fd >= 0 && ! error;
}

bool NewFile::finish()
{
    if (fd < 0 || error)
        return false;

    if (::fsync (fd) != 0)
        fail (errno);

    // A failed close can report a write the kernel could not complete.
    const int closing = fd;
    fd = -1;

    if (::close (closing) != 0 && ! error)
        error = std::error_code (errno, std::generic_category());

    if (error)
    {
        ::unlink (path.c_str());
        return false;
    }

    return true;
}

void NewFile::fail (int errorNumber)
{
    if (! error)
        error = std::error_code (errorNumber, std::generic_category());
}

bool writeNewFile (const std::filesystem::path& file, std::span<const std::byte> bytes, bool ownerOnly)
{
    NewFile made (file, ownerOnly);
    return made.write (bytes) && made.finish();
}
} // namespace tessary::platform
