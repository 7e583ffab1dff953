#include "platform/system/FileLock.h"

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

/** Far more times than the name of a lock file changes while it is taken, unless someone keeps changing it. */
constexpr int maxOpenings = 16;

// Only a plain file of ours will do; one of ours with wider access is narrowed, as the lock file holds nothing.
bool isUsableLockFile (int fd)
{
    struct stat status {};

    if (::fstat (fd, &status) != 0 || ! S_ISREG (status.st_mode) || status.st_uid != ::geteuid())
        return false;

    return (status.st_mode & 077) == 0 || ::fchmod (fd, S_IRUSR | S_IWUSR) == 0;
}

bool isTheFileAt (const std::filesystem::path& name, int fd)
{
    struct stat named {}, opened {};
    return ::lstat (name.c_str(), &named) == 0 && ::fstat (fd, &opened) == 0 && named.st_dev == opened.st_dev
        && named.st_ino == opened.st_ino;
}
} // namespace

std::unique_ptr<FileLock> FileLock::acquire (const std::filesystem::path& lockFile, std::chrono::milliseconds wait)
{
    return attempt (lockFile, wait).lock;
}

FileLock::Attempt FileLock::attempt (const std::filesystem::path& lockFile, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;

    for (int opened = 0; opened < maxOpenings; ++opened)
    {
        // Whatever stands there is opened without waiting (a named pipe would wait for a peer); only a plain file is
        // used.
        const int fd = ::open (lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                               S_IRUSR | S_IWUSR);

        if (fd < 0)
            return {};

        std::unique_ptr<FileLock> lock (new FileLock (fd));

        if (! isUsableLockFile (fd))
            return {};

        while (::flock (fd, LOCK_EX | LOCK_NB) != 0)
        {
            if (errno != EWOULDBLOCK && errno != EINTR)
                return {};

            if (std::chrono::steady_clock::now() >= deadline)
                return { nullptr, true };

            std::this_thread::sleep_for (retryInterval);
        }

        // The name may have been given to another file while this one was opened or waited for: a lock on a file
        // that no longer has the name is no one's lock, as the next caller opens and locks the file at the name.
        if (isTheFileAt (lockFile, fd))
            return { std::move (lock), false };
    }

    return {};
}

FileLock::~FileLock()
{
    // Closing the only descriptor of the open file releases the lock.
    ::close (fd);
}
} // namespace tessary::platform
