/*
 * Reads the start of a file into a string, up to a limit of bytes. Both entry points open the file
 * their own way and hand the descriptor to one shared loop, which closes it whether or not reading
 * succeeded.
 */
#include "platform/FileReading.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessary::platform
{
namespace
{
std::optional<std::string> readAndClose (int fd, std::size_t maxBytes)
{
    std::string content;
    char buffer[4096];
    bool failed = false;

    while (content.size() < maxBytes)
    {
        // Asks for no more than is left: with maxBytes 5000 and 4096 bytes held, the next read
        // asks for 904.
        const auto got = ::read (fd, buffer, std::min (sizeof (buffer), maxBytes - content.size()));

        if (got > 0)
            content.append (buffer, static_cast<std::size_t> (got));
        else if (got == 0)
            break;
        else if (errno != EINTR)
        {
            // Any error but EINTR discards what was read so far; EINTR just goes round the loop
            // again.
            failed = true;
            break;
        }
    }

    ::close (fd);

    if (failed)
        return std::nullopt;

    return content;
}
} // namespace

std::optional<std::string> readFileText (const std::filesystem::path& file, std::size_t maxBytes)
{
    const int fd = ::open (file.c_str(), O_RDONLY | O_CLOEXEC);

    if (fd < 0)
        return std::nullopt;

    return readAndClose (fd, maxBytes);
}

std::optional<std::string> readPlainFileText (const std::filesystem::path& file, std::size_t maxBytes)
{
    // Opening a named pipe for reading waits for a writer, unless it does not block.
    const int fd = ::open (file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);

    if (fd < 0)
        return std::nullopt;

    struct stat status {};

    // Asked of the open descriptor, not the path, so the file checked is the file read.
    if (::fstat (fd, &status) != 0 || ! S_ISREG (status.st_mode))
    {
        ::close (fd);
        return std::nullopt;
    }

    return readAndClose (fd, maxBytes);
}
} // namespace tessary::platform
