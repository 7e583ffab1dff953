#pragma once

#include "renderer/buffers/AudioBuffer.h"

#include <cstddef>

namespace spatial
{
/** A single-channel circular store between a writer of fixed input blocks and a reader of fixed output
    blocks of another size. It refuses to overrun or underrun (returning false with nothing changed)
    instead of overwriting. Allocates only at construction; audio thread. */
class RingBuffer
{
public:
    /** Room for `capacity` frames; writes take `inputBlock` frames and reads give `outputBlock` frames. */
    RingBuffer (std::size_t capacity, std::size_t inputBlock, std::size_t outputBlock);
    ~RingBuffer();

    /** Appends the input's first inputBlock frames; false when they do not fit. */
    bool Write (const AudioChannel& input) noexcept;
    /** Takes the oldest outputBlock frames into `output` from its frame `frameOffset`; false when fewer are
        stored. */
    bool Read (std::size_t frameOffset, AudioChannel* output) noexcept;
    /** Read at offset 0. */
    bool ReadBlock (AudioChannel* output) noexcept;
    /** Forgets everything stored (the samples are not zeroed; they cannot be read before being rewritten). */
    void Clear() noexcept;

    /** Frames written and not yet read. */
    std::size_t GetValidFrames() const noexcept { return validFrames; }

private:
    std::size_t inputBlock;
    std::size_t outputBlock;
    AudioBuffer storage;
    std::size_t writeCursor = 0;
    std::size_t readCursor = 0;
    std::size_t validFrames = 0;
};
} // namespace spatial
