// The lock that keeps writers of the session file, in this process and in others, from crossing.
#pragma once

#include <chrono>

namespace tessary::library
{
/** How long a writer waits for another one before it gives up. */
inline constexpr std::chrono::seconds sessionLockWait { 5 };

/** Holds the advisory session-file lock while it lives: one holder across the threads of this process and every
    other process that uses the same data folder. The lock is held on the data folder itself (platform::FolderLock),
    so that no file removed or replaced in it lets a second writer in. The same thread may take it again while it
    holds it. Waiting is bounded: check isHeld() and leave the file alone without it. */
class SessionFileLock
{
public:
    SessionFileLock();
    ~SessionFileLock();

    SessionFileLock (const SessionFileLock&) = delete;
    SessionFileLock& operator= (const SessionFileLock&) = delete;

    bool isHeld() const noexcept { return held; }

private:
    bool held = false;
};
} // namespace tessary::library
