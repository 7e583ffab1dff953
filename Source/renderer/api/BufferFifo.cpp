/*
 * Implements the ring with two positions that wrap at the slot count and a shared fill count that
 * tells full from empty when the positions are equal.
 */
#include "renderer/api/BufferFifo.h"

namespace spatial
{
BufferFifo::BufferFifo (std::size_t capacity, std::size_t channels, std::size_t frames)
{
    slots.reserve (capacity);
    for (std::size_t i = 0; i < capacity; ++i)
        slots.emplace_back (channels, frames);
}

AudioBuffer* BufferFifo::AcquireInput() noexcept
{
    return IsFull() ? nullptr : &slots[writePosition];
}

void BufferFifo::ReleaseInput (AudioBuffer*) noexcept
{
    writePosition = (writePosition + 1) % slots.size();
    // Raised last, so a consumer that sees the new count also sees the finished samples in the
    // slot.
    size.fetch_add (1);
}

AudioBuffer* BufferFifo::AcquireOutput() noexcept
{
    return IsEmpty() ? nullptr : &slots[readPosition];
}

void BufferFifo::ReleaseOutput (AudioBuffer*) noexcept
{
    readPosition = (readPosition + 1) % slots.size();
    size.fetch_sub (1);
}

void BufferFifo::Clear() noexcept
{
    while (auto* slot = AcquireOutput())
        ReleaseOutput (slot);
}
} // namespace spatial
