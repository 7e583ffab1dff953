#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

namespace tessary::platform
{
/** An exclusive advisory lock held on a folder itself while the object lives. A folder holds several such locks
    apart, each named by a number of its own (its slot); other processes and other FolderLock objects of this
    process that ask for the same folder and slot wait for it.

    Held on the folder, not on a name inside it: removing, renaming or replacing any file in the folder (a lock
    file that an earlier version used among them) neither ends the lock nor lets a second holder in. It ends
    when the object goes, or when its process ends in any way.

    @code
    if (auto lock = FolderLock::acquire (dataFolder, FolderLock::Slot::session, std::chrono::seconds (5)))
        ... change the data ...
    @endcode */
class FolderLock
{
public:
    /** The locks that one folder holds apart. */
    enum class Slot
    {
        instance, ///< one running application per folder
        session   ///< one writer of the session file at a time
    };

    /** What became of an attempt to take the lock. */
    struct Attempt
    {
        std::unique_ptr<FolderLock> lock; ///< null when it was not taken
        bool heldByAnother = false;       ///< not taken because another holder kept it for the whole wait
    };

    /** Takes the lock, waiting at most `wait`. Null when the folder cannot be opened, or when another holder kept
        the lock for the whole wait. Any thread. */
    static std::unique_ptr<FolderLock> acquire (const std::filesystem::path& folder, Slot slot,
                                                std::chrono::milliseconds wait);

    /** As acquire(), and says whether a lock not taken is held by another (else the folder cannot be opened). */
    static Attempt attempt (const std::filesystem::path& folder, Slot slot, std::chrono::milliseconds wait);

    ~FolderLock();

    FolderLock (const FolderLock&) = delete;
    FolderLock& operator= (const FolderLock&) = delete;

private:
    explicit FolderLock (int fdIn) noexcept : fd (fdIn) {}

    int fd;
};
} // namespace tessary::platform
