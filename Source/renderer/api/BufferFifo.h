#pragma once

#include "renderer/buffers/AudioBuffer.h"

#include <atomic>
#include <cstddef>
#include <vector>

namespace spatial
{
/** A ring of AudioBuffers made at construction, passed from one producer thread to one consumer thread.

    The producer fills the slot that AcquireInput gives and publishes it with ReleaseInput; the consumer reads
    the slot that AcquireOutput gives and hands it back with ReleaseOutput. Only the producer moves the write
    position and only the consumer the read position; the fill count is the one shared atomic, so neither side
    locks, waits or allocates.

    @code
    spatial::BufferFifo fifo (64, 2, 256);
    if (auto* slot = fifo.AcquireInput()) { fill (*slot); fifo.ReleaseInput (slot); }     // producer
    if (auto* slot = fifo.AcquireOutput()) { use (*slot); fifo.ReleaseOutput (slot); }    // consumer
    @endcode */
class BufferFifo
{
public:
    /** `capacity` slots of `channels` x `frames`, all silent. */
    BufferFifo (std::size_t capacity, std::size_t channels, std::size_t frames);

    /** Producer. The slot to fill next, or null while the ring is full. */
    AudioBuffer* AcquireInput() noexcept;
    /** Producer. Publishes the slot that AcquireInput gave. */
    void ReleaseInput (AudioBuffer* slot) noexcept;
    /** Consumer. The oldest published slot, or null while the ring is empty. */
    AudioBuffer* AcquireOutput() noexcept;
    /** Consumer. Returns the slot that AcquireOutput gave to the producer's side. */
    void ReleaseOutput (AudioBuffer* slot) noexcept;

    /** Slots published and not yet consumed. Either thread. */
    std::size_t Size() const noexcept { return size.load(); }
    std::size_t GetCapacity() const noexcept { return slots.size(); }
    bool IsEmpty() const noexcept { return Size() == 0; }
    bool IsFull() const noexcept { return Size() == slots.size(); }
    /** Consumer. Consumes every published slot. */
    void Clear() noexcept;

private:
    std::vector<AudioBuffer> slots;
    std::size_t readPosition = 0;
    std::size_t writePosition = 0;
    std::atomic<std::size_t> size { 0 };
};
} // namespace spatial
