/*
 * Passes frames between two block sizes through one circular channel. Write and Read each check
 * the stored count first, then copy in at most two runs around the end of the storage and move
 * their own cursor. Equal cursors can mean empty or full; validFrames tells the two apart.
 */
#include "renderer/buffers/RingBuffer.h"

#include <algorithm>

namespace spatial
{
RingBuffer::RingBuffer (std::size_t capacity, std::size_t inputBlockFrames, std::size_t outputBlockFrames)
    : inputBlock (inputBlockFrames), outputBlock (outputBlockFrames), storage (1, capacity)
{
}

RingBuffer::~RingBuffer() = default;

bool RingBuffer::Write (const AudioChannel& input) noexcept
{
    const auto capacity = storage.GetFrameCount();
    if (validFrames + inputBlock > capacity)
        return false;
    // Returns before the modulo, which a capacity of 0 would break.
    if (inputBlock == 0)
        return true;

    float* data = storage[0].begin();
    // With capacity 8, the read cursor at 5 and the write cursor at 6, a block of 3 fills 6, 7 and
    // 0 and leaves the write cursor at 1.
    const auto room = readCursor > writeCursor ? readCursor - writeCursor : capacity - writeCursor;
    const auto first = std::min (room, inputBlock);
    std::copy_n (input.begin(), first, data + writeCursor);
    std::copy_n (input.begin() + first, inputBlock - first, data);

    writeCursor = (writeCursor + inputBlock) % capacity;
    validFrames += inputBlock;
    return true;
}

bool RingBuffer::Read (std::size_t frameOffset, AudioChannel* output) noexcept
{
    if (validFrames < outputBlock)
        return false;
    if (outputBlock == 0)
        return true;

    const auto capacity = storage.GetFrameCount();
    const float* data = storage[0].begin();
    // Equal cursors mean a full ring here, since an empty one was refused above, so the run
    // extends to the end of the storage.
    const auto run = readCursor < writeCursor ? writeCursor - readCursor : capacity - readCursor;
    const auto first = std::min (run, outputBlock);
    float* out = output->begin() + frameOffset;
    std::copy_n (data + readCursor, first, out);
    std::copy_n (data, outputBlock - first, out + first);

    readCursor = (readCursor + outputBlock) % capacity;
    validFrames -= outputBlock;
    return true;
}

bool RingBuffer::ReadBlock (AudioChannel* output) noexcept
{
    return Read (0, output);
}

void RingBuffer::Clear() noexcept
{
    writeCursor = 0;
    readCursor = 0;
    validFrames = 0;
}
} // namespace spatial
