#include "platform/system/FileReading.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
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
        const auto got = ::read (fd, buffer, std::min (sizeof (buffer), maxBytes - content.size()));

        if (got > 0)
            content.append (buffer, static_cast<std::size_t> (got));
        else if (got == 0)
            break;
        else if (errno != EINTR)
        {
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

bool readPlainFileInPieces (const std::filesystem::path& file, FileOwner owner,
                            const std::function<bool (std::span<const char> piece)>& take)
{
    // Opening a named pipe for reading waits for a writer, unless it does not block; a terminal's device would
    // otherwise become the process's controlling terminal.
    const int fd = ::open (file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY);

    if (fd < 0)
        return false;

    struct stat status {};

    if (::fstat (fd, &status) != 0 || ! S_ISREG (status.st_mode)
        || (owner == FileOwner::thisUser && status.st_uid != ::geteuid()))
    {
        ::close (fd);
        return false;
    }

    // A file that another process makes longer while it is read is read as far as it reached when it was opened.
    std::array<char, 65536> buffer;
    auto left = static_cast<std::uint64_t> (status.st_size);
    bool whole = true;

    while (left > 0 && whole)
    {
        const auto got = ::read (fd, buffer.data(), (std::size_t) std::min<std::uint64_t> (buffer.size(), left));

        if (got < 0 && errno == EINTR)
            continue;

        // One made shorter meanwhile ends where it ends now.
        if (got <= 0)
        {
            whole = got == 0;
            break;
        }

        left -= (std::uint64_t) got;
        whole = take ({ buffer.data(), (std::size_t) got });
    }

    ::close (fd);
    return whole;
}

std::optional<std::string> readPlainFile (const std::filesystem::path& file, std::size_t maxBytes, FileOwner owner)
{
    std::string content;

    const bool whole = readPlainFileInPieces (file, owner, [&content, maxBytes] (std::span<const char> piece)
    {
        if (piece.size() > maxBytes - content.size())
            return false;

        content.append (piece.data(), piece.size());
        return true;
    });

    if (! whole)
        return std::nullopt;

    return content;
}

bool isOwnedByThisUser (const std::filesystem::path& file)
{
    struct stat status {};
    return ::lstat (file.c_str(), &status) == 0 && status.st_uid == ::geteuid();
}
} // namespace tessary::platform
