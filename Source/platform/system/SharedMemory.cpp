#include "platform/system/SharedMemory.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tessary::platform
{
namespace
{
// The block starts with this header; the caller's bytes follow at headerSize so that they keep the
// alignment any of their fields may need.
struct BlockHeader
{
    std::atomic<std::uint32_t> state;
    std::atomic<std::uint64_t> payloadSize;
};

constexpr std::size_t headerSize = 64;
constexpr std::uint32_t publishedState = 0x54534231; // "TSB1"
constexpr std::chrono::milliseconds pollInterval { 1 };

static_assert (sizeof (BlockHeader) <= headerSize);
static_assert (std::atomic<std::uint32_t>::is_always_lock_free && std::atomic<std::uint64_t>::is_always_lock_free,
               "the header is shared between processes, so its atomics must not hide a lock");

std::string objectName (std::string_view name)
{
    return "/" + std::string (name);
}

std::string lockName (std::string_view name)
{
    return objectName (name) + ".lock";
}

class FileDescriptor
{
public:
    explicit FileDescriptor (int fdIn) : fd (fdIn) {}
    ~FileDescriptor() { if (fd >= 0) ::close (fd); }
    FileDescriptor (const FileDescriptor&) = delete;
    FileDescriptor& operator= (const FileDescriptor&) = delete;
    int get() const noexcept { return fd; }
    int release() noexcept { const int kept = fd; fd = -1; return kept; }

private:
    int fd;
};

// The names live in a folder every user can write to: only an object of ours that nobody else may open is
// trusted, so that no other user can read, change or plant what the processes share.
bool isPrivateObject (int fd)
{
    struct stat status {};
    return ::fstat (fd, &status) == 0 && S_ISREG (status.st_mode) && status.st_uid == ::geteuid()
           && (status.st_mode & 077) == 0;
}

int openPrivateObject (const std::string& path, int flags)
{
    const int fd = ::shm_open (path.c_str(), flags | O_RDWR | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);

    if (fd >= 0 && ! isPrivateObject (fd))
    {
        ::close (fd);
        return -1;
    }

    return fd;
}

void* mapShared (int fd, std::size_t length)
{
    void* address = ::mmap (nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return address == MAP_FAILED ? nullptr : address;
}

off_t currentSize (int fd)
{
    struct stat status {};
    return ::fstat (fd, &status) == 0 ? status.st_size : -1;
}

enum class LockTaken
{
    alone,
    shared,
    none
};

// Exclusive when nobody else holds the lock; otherwise shared, waiting while a holder initialises.
LockTaken takeLock (int fd, std::chrono::milliseconds wait)
{
    if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
        return LockTaken::alone;

    const auto deadline = std::chrono::steady_clock::now() + wait;

    while (::flock (fd, LOCK_SH | LOCK_NB) != 0)
    {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline)
            return LockTaken::none;

        // The holder may have gone meanwhile, leaving the block to us.
        if (::flock (fd, LOCK_EX | LOCK_NB) == 0)
            return LockTaken::alone;

        std::this_thread::sleep_for (pollInterval);
    }

    return LockTaken::shared;
}
} // namespace

SharedMemoryBlock::SharedMemoryBlock (int lockFdIn, void* mappingIn, std::size_t mappingSizeIn, std::size_t sizeIn,
                                      bool initialisedHereIn)
    : lockFd (lockFdIn),
      mapping (mappingIn),
      mappingSize (mappingSizeIn),
      data (static_cast<char*> (mappingIn) + headerSize),
      size (sizeIn),
      initialisedHere (initialisedHereIn)
{
}

SharedMemoryBlock::~SharedMemoryBlock()
{
    ::munmap (mapping, mappingSize);
    ::close (lockFd);
}

std::unique_ptr<SharedMemoryBlock> SharedMemoryBlock::openOrCreate (std::string_view name,
                                                                    std::size_t size,
                                                                    const Initialiser& initialise,
                                                                    std::chrono::milliseconds publicationWait)
{
    const auto totalSize = headerSize + size;
    FileDescriptor lock (openPrivateObject (lockName (name), O_CREAT));

    if (lock.get() < 0)
        return nullptr;

    const auto taken = takeLock (lock.get(), publicationWait);

    if (taken == LockTaken::none)
        return nullptr;

    const bool alone = taken == LockTaken::alone;
    const FileDescriptor object (openPrivateObject (objectName (name), alone ? O_CREAT : 0));

    if (object.get() < 0)
        return nullptr;

    // Alone, whatever an earlier holder left is ours to reshape; shared, the block must be as the others made it.
    if (alone ? ::ftruncate (object.get(), static_cast<off_t> (totalSize)) != 0
              : currentSize (object.get()) != static_cast<off_t> (totalSize))
        return nullptr;

    void* mapping = mapShared (object.get(), totalSize);

    if (mapping == nullptr)
        return nullptr;

    std::unique_ptr<SharedMemoryBlock> block (new SharedMemoryBlock (lock.release(), mapping, totalSize, size, alone));
    auto* header = static_cast<BlockHeader*> (mapping);

    if (alone)
    {
        header->state.store (0, std::memory_order_relaxed);
        initialise (block->getData(), size);
        header->payloadSize.store (size, std::memory_order_relaxed);
        header->state.store (publishedState, std::memory_order_release);

        // Turning the lock into a shared one lets the next process in; until then it waits in takeLock.
        if (::flock (block->lockFd, LOCK_SH) != 0)
            return nullptr;
    }
    else if (header->state.load (std::memory_order_acquire) != publishedState
             || header->payloadSize.load (std::memory_order_relaxed) != size)
    {
        return nullptr;
    }

    return block;
}

bool SharedMemoryBlock::remove (std::string_view name)
{
    ::shm_unlink (lockName (name).c_str());
    return ::shm_unlink (objectName (name).c_str()) == 0;
}

std::string SharedMemoryBlock::perUserName (std::string_view base)
{
    return std::string (base) + "-" + std::to_string (::getuid());
}
} // namespace tessary::platform
