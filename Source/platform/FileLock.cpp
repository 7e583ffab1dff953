#include "platform/FileLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tessary::platform
{
namespace
{
constexpr std::chrono::milliseconds retryInterval { 5 };

// Only a plain file of ours will do; one of ours with wider access is narrowed, as the lock file holds nothing.
bool isUsableLockFile (int fd)
{
    struct stat status {};

    if (::fstat (fd, &status) != 0 || ! S_ISREG (status.st_mode) || status.st_uid != ::geteuid())
        return false;

    return (status.st_mode & 077) == 0 || ::fchmod (fd, S_IRUSR | S_IWUSR) == 0;
}
} // namespace

std::unique_ptr<FileLock> FileLock::acquire (const std::filesystem::path& lockFile, std::chrono::milliseconds wait)
{
    return attempt (lockFile, wait).lock;
}

FileLock::Attempt FileLock::attempt (const std::filesystem::path& lockFile, std::chrono::milliseconds wait)
{
    // Whatever stands there is opened without waiting (a named pipe would wait for a peer); only a plain file is
    // used.
    const int fd = ::open (lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, S_IRUSR | S_IWUSR);

    if (fd < 0)
        return {};

    std::unique_ptr<FileLock> lock (new FileLock (fd));

    if (! isUsableLockFile (fd))
        return {};

    const auto deadline = std::chrono::steady_clock::now() + wait;

    while (::flock (fd, LOCK_EX | LOCK_NB) != 0)
    {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return {};

        if (std::chrono::steady_clock::now() >= deadline)
            return { nullptr, true };

        std::this_thread::sleep_for (retryInterval);
    }

    return { std::move (lock), false };
}

FileLock::~FileLock()
{
    // Closing the only descriptor of the open file releases the lock.
    ::close (fd);
}
} // namespace tessary::platform
