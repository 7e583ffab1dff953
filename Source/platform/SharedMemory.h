#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tessary::platform
{
/** A named block of memory that every process of the same user maps at once (POSIX shared memory).

    The first process to ask creates it exclusively, fills it through the caller's initialiser and only
    then publishes it; a process that maps it in the meantime waits for the publication, so nobody ever
    sees the blank bytes of a half-made block. When the creator dies before publishing, a waiting process
    takes over the initialisation once the wait has run out.

    The block lives until it is removed or the machine restarts, not merely as long as a process maps it.
    Anything placed in it must be address-free (plain data, lock-free atomics).

    @code
    auto block = SharedMemoryBlock::openOrCreate (name, sizeof (Status),
                                                  [] (void* bytes, std::size_t) { new (bytes) Status(); });
    @endcode
*/
class SharedMemoryBlock
{
public:
    using Initialiser = std::function<void (void* data, std::size_t size)>;

    /** How long an opener waits for the creator's publication before it initialises the block itself. */
    static constexpr std::chrono::milliseconds defaultPublicationWait { 2000 };

    /** Maps the block `name` (a single path component, e.g. "kavrel-status-1000"), creating and
        initialising it when it does not exist yet. Returns nullptr when the block cannot be created or
        mapped, or when it exists with another size. */
    static std::unique_ptr<SharedMemoryBlock> openOrCreate (std::string_view name,
                                                            std::size_t size,
                                                            const Initialiser& initialise,
                                                            std::chrono::milliseconds publicationWait
                                                                = defaultPublicationWait);

    /** Deletes the name; processes that still map the block keep their mapping. */
    static bool remove (std::string_view name);

    /** `base` followed by "-" and the calling user's numeric id: one block per user, as the game and the
        desktop application run as the same user. */
    static std::string perUserName (std::string_view base);

    ~SharedMemoryBlock();

    SharedMemoryBlock (const SharedMemoryBlock&) = delete;
    SharedMemoryBlock& operator= (const SharedMemoryBlock&) = delete;

    /** The caller's bytes (aligned to 64), `getSize()` long, valid while this object lives. */
    void* getData() const noexcept { return data; }
    std::size_t getSize() const noexcept { return size; }

    /** True when this process ran the initialiser (it created the block or took it over). */
    bool wasInitialisedHere() const noexcept { return initialisedHere; }

private:
    SharedMemoryBlock (void* mappingIn, std::size_t mappingSizeIn, std::size_t sizeIn, bool initialisedHereIn);

    void* mapping;
    std::size_t mappingSize;
    void* data;
    std::size_t size;
    bool initialisedHere;
};
} // namespace tessary::platform
