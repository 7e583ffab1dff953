#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

namespace tessary::platform
{
/** An exclusive advisory lock held on a lock file while the object lives; other processes and other
    FileLock objects of this process wait for it.

    The lock file is created owner-only and never followed through a link. A lock file that is not a plain
    file of the calling user is refused, so that another user can neither hold nor plant the lock.

    The lock is held on the file, not on its name: a lock is only taken on the file that has the name when it is
    taken (one that lost the name while it was waited for is let go, and the file now at the name is taken
    instead). A lock file removed or replaced while the lock is held excludes no one from then on, as the next
    caller takes the file now at the name.

    @code
    if (auto lock = FileLock::acquire (folder / ".data.lock", std::chrono::seconds (5)))
        ... change the data ...
    @endcode
*/
class FileLock
{
public:
    /** What became of an attempt to take the lock. */
    struct Attempt
    {
        std::unique_ptr<FileLock> lock; ///< null when it was not taken
        bool heldByAnother = false;     ///< not taken because another holder kept it for the whole wait
    };

    /** Takes the lock, waiting at most `wait`. Null when the lock file cannot be made or used, or when
        another holder kept the lock for the whole wait. Any thread. */
    static std::unique_ptr<FileLock> acquire (const std::filesystem::path& lockFile, std::chrono::milliseconds wait);

    /** As acquire(), and says whether a lock not taken is held by another (else the file cannot be used). */
    static Attempt attempt (const std::filesystem::path& lockFile, std::chrono::milliseconds wait);

    ~FileLock();

    FileLock (const FileLock&) = delete;
    FileLock& operator= (const FileLock&) = delete;

private:
    explicit FileLock (int fdIn) noexcept : fd (fdIn) {}

    int fd;
};
} // namespace tessary::platform
