#pragma once

#include "renderer/buffers/AudioBuffer.h"

#include <cstddef>

namespace spatial
{
/** Sums buffers channel by channel, without gains. Per block: Reset, AddInput per buffer, GetOutput (null
    while nothing was added). Audio thread; nothing allocates after construction. */
class BufferMixer
{
public:
    BufferMixer (std::size_t channels, std::size_t frames);

    /** Adds input channel i to channel i for i below both channel counts, skipping disabled input
        channels. */
    void AddInput (const AudioBuffer& input) noexcept;
    /** The sum, or null while nothing was added since the last reset. */
    const AudioBuffer* GetOutput() const noexcept { return empty ? nullptr : &buffer; }
    /** Clears the sum (when anything was added) and marks the mixer empty. */
    void Reset() noexcept;

private:
    AudioBuffer buffer;
    bool empty = true;
};
} // namespace spatial
