#pragma once

#include <mutex>

namespace tessary
{
/** The one process-wide lock around `appState` and the stores that worker threads share with the message
    thread. Every read-modify-write of the tree from a worker goes through it; the message thread takes it
    too where it reads a value and writes depending on it.

    Rules for holders: no network, file I/O or waiting for another thread while it is held, and never take
    the message-manager lock inside it. It is recursive, so a helper that takes it may be called by code
    that already holds it.

    @code
    {
        const ScopedStateLock lock;
        const int left = appState[AppStateKeys::UserHRTFsLeft];
        appState.setProperty (AppStateKeys::UserHRTFsLeft, left - 1, nullptr);
    }
    @endcode
*/
std::recursive_mutex& getStateLock() noexcept;

/** Holds the state lock for the lifetime of the object. */
class ScopedStateLock
{
public:
    ScopedStateLock() : lock (getStateLock()) {}

    ScopedStateLock (const ScopedStateLock&) = delete;
    ScopedStateLock& operator= (const ScopedStateLock&) = delete;

private:
    std::scoped_lock<std::recursive_mutex> lock;
};
} // namespace tessary
