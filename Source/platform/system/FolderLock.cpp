#include "platform/system/FolderLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace tessary::platform
{
namespace
{
constexpr std::chrono::milliseconds retryInterval { 5 };

enum class Taking
{
    taken,
    heldByAnother,
    failed
};

/** The record lock on the slot's byte of the folder, `type` F_RDLCK to mark it or F_WRLCK to ask about it. */
struct flock slotRecord (FolderLock::Slot slot, short type)
{
    struct flock record {};
    record.l_type = type;
    record.l_whence = SEEK_SET;
    record.l_start = static_cast<off_t> (slot);
    record.l_len = 1;
    return record;
}

// A folder opens for reading only, so the record lock that marks a slot is a shared one, which does not keep a
// second marker out by itself: the folder's whole-file lock is taken for the moment of asking and marking, so
// that two takers never both find the slot free. Both kinds of lock belong to the open folder, not to a name in
// it, and go with the last descriptor of it.
Taking tryToTake (int fd, FolderLock::Slot slot)
{
    if (::flock (fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK || errno == EINTR ? Taking::heldByAnother : Taking::failed;

    auto question = slotRecord (slot, F_WRLCK);
    auto result = Taking::failed;

    if (::fcntl (fd, F_OFD_GETLK, &question) == 0)
    {
        auto mark = slotRecord (slot, F_RDLCK);

        if (question.l_type != F_UNLCK)
            result = Taking::heldByAnother;
        else if (::fcntl (fd, F_OFD_SETLK, &mark) == 0)
            result = Taking::taken;
    }

    ::flock (fd, LOCK_UN);
    return result;
}
} // namespace

std::unique_ptr<FolderLock> FolderLock::acquire (const std::filesystem::path& folder, Slot slot,
                                                 std::chrono::milliseconds wait)
{
    return attempt (folder, slot, wait).lock;
}

FolderLock::Attempt FolderLock::attempt (const std::filesystem::path& folder, Slot slot, std::chrono::milliseconds wait)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    const int fd = ::open (folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd < 0)
        return {};

    std::unique_ptr<FolderLock> lock (new FolderLock (fd));

    for (;;)
    {
        switch (tryToTake (fd, slot))
        {
            case Taking::taken: return { std::move (lock), false };
            case Taking::failed: return {};
            case Taking::heldByAnother: break;
        }

        if (std::chrono::steady_clock::now() >= deadline)
            return { nullptr, true };

        std::this_thread::sleep_for (retryInterval);
    }
}

FolderLock::~FolderLock()
{
    // Closing the only descriptor of the open folder releases its mark.
    ::close (fd);
}
} // namespace tessary::platform
