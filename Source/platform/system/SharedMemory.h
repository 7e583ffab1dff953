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

    Every process that maps the block holds a shared lock on a companion object ("<name>.lock") for as long as
    it keeps the mapping. A process that can take that lock exclusively knows that nobody else maps the block,
    so it fills the block afresh through the caller's initialiser, publishes it and only then shares the lock.
    The block therefore starts from its initial values whenever no process holds it, also after every holder
    was killed, and nobody ever sees the blank bytes of a half-made block.

    Both objects are used only when they belong to the calling user and allow nobody else any access; an
    object that someone else made under the name is refused, never written.

    Anything placed in the block must be address-free (plain data, lock-free atomics).

    @code
    auto block = SharedMemoryBlock::openOrCreate (name, sizeof (Status),
                                                  [] (void* bytes, std::size_t) { new (bytes) Status(); });
    @endcode
*/
class SharedMemoryBlock
{
public:
    using Initialiser = std::function<void (void* data, std::size_t size)>;

    /** How long an opener waits while another process initialises the block. */
    static constexpr std::chrono::milliseconds defaultPublicationWait { 2000 };

    /** Maps the block `name` (a single path component, e.g. "kavrel-status-1000"), creating it when needed
        and initialising it when no other process maps it. Returns nullptr when the block cannot be created
        or mapped, when it or its lock belongs to someone else or is open to others, when it exists with
        another size, or when its initialisation by another process takes longer than `publicationWait`. */
    static std::unique_ptr<SharedMemoryBlock> openOrCreate (std::string_view name,
                                                            std::size_t size,
                                                            const Initialiser& initialise,
                                                            std::chrono::milliseconds publicationWait
                                                                = defaultPublicationWait);

    /** Deletes the name and its lock; processes that still map the block keep their mapping. */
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

    /** True when this process ran the initialiser (no other process mapped the block). */
    bool wasInitialisedHere() const noexcept { return initialisedHere; }

private:
    SharedMemoryBlock (int lockFdIn, void* mappingIn, std::size_t mappingSizeIn, std::size_t sizeIn,
                       bool initialisedHereIn);

    int lockFd;
    void* mapping;
    std::size_t mappingSize;
    void* data;
    std::size_t size;
    bool initialisedHere;
};
} // namespace tessary::platform
