/*
 * Opens or creates a named shared block of a 64-byte header followed by the caller's bytes. The
 * creator sizes the object, maps it, runs the initialiser and then sets the header's state. An
 * opener waits for the size, then for that state, and does the creator's remaining steps itself
 * when the time runs out. The state word is thus what orders the processes: the caller's bytes
 * must be complete before it is set.
 */
#include "platform/SharedMemory.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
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
    // A newly sized object is filled with zeros, so this differs from publishedState until
    // publish() runs.
    std::atomic<std::uint32_t> state;
    std::atomic<std::uint64_t> payloadSize;
};

// Mappings start on a page boundary, so this offset keeps the caller's bytes aligned to 64.
constexpr std::size_t headerSize = 64;
constexpr std::uint32_t publishedState = 0x54534231; // "TSB1"
constexpr int openAttempts = 10;
constexpr std::chrono::milliseconds pollInterval { 1 };

static_assert (sizeof (BlockHeader) <= headerSize);
static_assert (std::atomic<std::uint32_t>::is_always_lock_free && std::atomic<std::uint64_t>::is_always_lock_free,
               "the header is shared between processes, so its atomics must not hide a lock");

std::string objectName (std::string_view name)
{
    return "/" + std::string (name);
}

// Closes its descriptor at the end of the scope; a mapping made from it stays valid after that.
class FileDescriptor
{
public:
    explicit FileDescriptor (int fdIn) : fd (fdIn) {}
    ~FileDescriptor() { if (fd >= 0) ::close (fd); }
    FileDescriptor (const FileDescriptor&) = delete;
    FileDescriptor& operator= (const FileDescriptor&) = delete;
    int get() const noexcept { return fd; }

private:
    int fd;
};

void* mapShared (int fd, std::size_t length)
{
    void* address = ::mmap (nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return address == MAP_FAILED ? nullptr : address;
}

// The release store comes last and pairs with the acquire loads in openOrCreate: a process that
// sees publishedState also sees the payload size and everything the initialiser wrote.
void publish (void* mapping, std::size_t payloadSize)
{
    auto* header = static_cast<BlockHeader*> (mapping);
    header->payloadSize.store (payloadSize, std::memory_order_relaxed);
    header->state.store (publishedState, std::memory_order_release);
}

// Failure gives -1 rather than 0, so the wait for an empty object ends at once and the size
// comparison then refuses it.
off_t currentSize (int fd)
{
    struct stat status {};
    return ::fstat (fd, &status) == 0 ? status.st_size : -1;
}
} // namespace

SharedMemoryBlock::SharedMemoryBlock (void* mappingIn, std::size_t mappingSizeIn, std::size_t sizeIn, bool initialisedHereIn)
    : mapping (mappingIn),
      mappingSize (mappingSizeIn),
      data (static_cast<char*> (mappingIn) + headerSize),
      size (sizeIn),
      initialisedHere (initialisedHereIn)
{
}

SharedMemoryBlock::~SharedMemoryBlock()
{
    ::munmap (mapping, mappingSize);
}

std::unique_ptr<SharedMemoryBlock> SharedMemoryBlock::openOrCreate (std::string_view name,
                                                                    std::size_t size,
                                                                    const Initialiser& initialise,
                                                                    std::chrono::milliseconds publicationWait)
{
    const auto path = objectName (name);
    const auto totalSize = headerSize + size;

    for (int attempt = 0; attempt < openAttempts; ++attempt)
    {
        // O_EXCL lets a single process create the name; the others fail with EEXIST and go on to
        // open it.
        if (const FileDescriptor created (::shm_open (path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
            created.get() >= 0)
        {
            void* mapping = nullptr;

            if (::ftruncate (created.get(), static_cast<off_t> (totalSize)) == 0)
                mapping = mapShared (created.get(), totalSize);

            if (mapping == nullptr)
            {
                ::shm_unlink (path.c_str());
                return nullptr;
            }

            // The block owns the mapping before the initialiser runs, so an exception from it
            // still unmaps the memory.
            std::unique_ptr<SharedMemoryBlock> block (new SharedMemoryBlock (mapping, totalSize, size, true));
            initialise (block->getData(), size);
            publish (mapping, size);
            return block;
        }

        // A failed descriptor is not closed, so errno still holds the result of shm_open here.
        if (errno != EEXIST)
            return nullptr;

        const FileDescriptor opened (::shm_open (path.c_str(), O_RDWR | O_CLOEXEC, 0));

        if (opened.get() < 0)
        {
            if (errno == ENOENT)
                continue; // removed between the two calls: try to create it again

            return nullptr;
        }

        // Both waits share this deadline: of 2000 ms, a size that appears after 500 leaves 1500
        // for the publication.
        const auto deadline = std::chrono::steady_clock::now() + publicationWait;

        // The creator sizes the object right after creating it; until then it is empty.
        auto existingSize = currentSize (opened.get());

        while (existingSize == 0 && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for (pollInterval);
            existingSize = currentSize (opened.get());
        }

        // Still empty at the deadline, the object is sized here; its state is then zero and the
        // deadline has passed, so the takeover below follows without more waiting.
        if (existingSize == 0 && ::ftruncate (opened.get(), static_cast<off_t> (totalSize)) == 0)
            existingSize = static_cast<off_t> (totalSize);

        // Checked before mapping, since touching pages past the object's end raises SIGBUS. A
        // request for 100 bytes needs an object of exactly 164.
        if (existingSize != static_cast<off_t> (totalSize))
            return nullptr;

        void* mapping = mapShared (opened.get(), totalSize);

        if (mapping == nullptr)
            return nullptr;

        auto* header = static_cast<BlockHeader*> (mapping);

        while (header->state.load (std::memory_order_acquire) != publishedState
               && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (pollInterval);

        // Loaded once more because the loop may have ended on the deadline just as the publication
        // arrived.
        const bool takenOver = header->state.load (std::memory_order_acquire) != publishedState;
        std::unique_ptr<SharedMemoryBlock> block (new SharedMemoryBlock (mapping, totalSize, size, takenOver));

        if (takenOver)
        {
            initialise (block->getData(), size);
            publish (mapping, size);
        }
        else if (header->payloadSize.load (std::memory_order_relaxed) != size)
        {
            return nullptr;
        }

        return block;
    }

    // Reached when the name vanished between creating and opening in all ten attempts.
    return nullptr;
}

bool SharedMemoryBlock::remove (std::string_view name)
{
    return ::shm_unlink (objectName (name).c_str()) == 0;
}

std::string SharedMemoryBlock::perUserName (std::string_view base)
{
    return std::string (base) + "-" + std::to_string (::getuid());
}
} // namespace tessary::platform
