#include "library/session/SessionFileLock.h"

#include "library/session/SessionFile.h"
#include "platform/FileLock.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>

namespace tessary::library
{
namespace
{
// Threads of this process queue on the mutex; other processes on the lock file. The file lock is taken once per
// thread, on its outermost hold. The mutex is never destroyed: a worker may still save while the process ends.
std::timed_mutex& sessionMutex()
{
    static auto* const mutex = new std::timed_mutex();
    return *mutex;
}

thread_local int holdDepth = 0;
thread_local std::unique_ptr<platform::FileLock> fileLock;

std::filesystem::path lockFilePath()
{
    const auto file = getProgramDataFilePath (sessionLockFileName);
    file.getParentDirectory().createDirectory();
    return std::filesystem::path (file.getFullPathName().toStdString());
}
} // namespace

SessionFileLock::SessionFileLock()
{
    if (holdDepth > 0)
    {
        ++holdDepth;
        held = true;
        return;
    }

    const auto deadline = std::chrono::steady_clock::now() + sessionLockWait;

    if (! sessionMutex().try_lock_until (deadline))
        return;

    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());

    try
    {
        fileLock = platform::FileLock::acquire (lockFilePath(), std::max (remaining, std::chrono::milliseconds (0)));
    }
    catch (const std::exception&)
    {
        fileLock.reset();
    }

    if (fileLock == nullptr)
    {
        sessionMutex().unlock();
        return;
    }

    holdDepth = 1;
    held = true;
}

SessionFileLock::~SessionFileLock()
{
    if (! held || --holdDepth > 0)
        return;

    fileLock.reset();
    sessionMutex().unlock();
}
} // namespace tessary::library
