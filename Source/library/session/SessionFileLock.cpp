/*
 * Takes two levels of lock against one deadline, the in-process hold first and the folder's lock
 * second, and gives them back in reverse order. A per-thread depth turns nested locks into mere
 * counting.
 */
#include "library/session/SessionFileLock.h"

#include "core/AppInfo.h"
#include "platform/system/FolderLock.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>

namespace tessary::library
{
namespace
{
// Threads of this process queue here, other processes on the folder's lock; that is taken once per thread,
// on its outermost hold. Never destroyed: a worker may still save while the process ends.
class ProcessHold
{
public:
    bool take (std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock<std::mutex> guard (lock);

        if (! freed.wait_until (guard, deadline, [this] { return ! held; }))
            return false;

        held = true;
        return true;
    }

    void give()
    {
        const std::lock_guard<std::mutex> guard (lock);
        held = false;
        freed.notify_one();
    }

private:
    std::mutex lock;
    std::condition_variable freed;
    bool held = false;
};

ProcessHold& processHold()
{
    static auto* const hold = new ProcessHold();
    return *hold;
}

// Both belong to the thread, so a SessionFileLock must be destroyed on the thread that made it.
thread_local int holdDepth = 0;
thread_local std::unique_ptr<platform::FolderLock> folderLock;

std::filesystem::path lockedFolder()
{
    const auto folder = getProgramDataFolder();
    folder.createDirectory();
    return std::filesystem::path (folder.getFullPathName().toStdString());
}
} // namespace

SessionFileLock::SessionFileLock()
{
    // Without this branch a nested lock would wait for its own thread's hold until the deadline
    // and fail.
    if (holdDepth > 0)
    {
        ++holdDepth;
        held = true;
        return;
    }

    const auto deadline = std::chrono::steady_clock::now() + sessionLockWait;

    if (! processHold().take (deadline))
        return;

    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());

    try
    {
        // After 3 s in the queue, 2 s of the 5 remain here; an overrun counts as 0.
        folderLock = platform::FolderLock::acquire (lockedFolder(), platform::FolderLock::Slot::session,
                                                    std::max (remaining, std::chrono::milliseconds (0)));
    }
    catch (const std::exception&)
    {
        folderLock.reset();
    }

    if (folderLock == nullptr)
    {
        // The destructor skips a lock that is not held, so the hold must be freed here or other
        // threads could never take it.
        processHold().give();
        return;
    }

    holdDepth = 1;
    held = true;
}

SessionFileLock::~SessionFileLock()
{
    // At depth 2 the inner lock only lowers it to 1.
    if (! held || --holdDepth > 0)
        return;

    folderLock.reset();
    processHold().give();
}
} // namespace tessary::library
