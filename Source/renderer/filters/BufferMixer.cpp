/*
 * Accumulates buffers into one sum and keeps a flag for whether anything was added, so resetting
 * an unused mixer skips the clearing.
 */
#include "renderer/filters/BufferMixer.h"

#include <algorithm>

namespace spatial
{
BufferMixer::BufferMixer (std::size_t channels, std::size_t frames) : buffer (channels, frames)
{
    Reset();
}

void BufferMixer::AddInput (const AudioBuffer& input) noexcept
{
    const auto channels = std::min (input.GetChannelCount(), buffer.GetChannelCount());
    for (std::size_t i = 0; i < channels; ++i)
        if (input[i].IsEnabled())
            buffer[i] += input[i];
    // Set even if every input channel was disabled; GetOutput then returns the buffer, not null.
    empty = false;
}

void BufferMixer::Reset() noexcept
{
    if (! empty)
        buffer.Clear();
    empty = true;
}
} // namespace spatial
