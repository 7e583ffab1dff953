/*
 * Does the sample work of a channel view directly in the memory it points to, which the view does
 * not own.
 */
#include "renderer/buffers/AudioChannel.h"

#include "renderer/buffers/SampleKernels.h"

#include <algorithm>

namespace spatial
{
AudioChannel::AudioChannel (float* firstSample, std::size_t frameCount) noexcept
    : data (firstSample), frames (frameCount)
{
}

AudioChannel& AudioChannel::operator= (const AudioChannel& other) noexcept
{
    // Only the samples change: the data pointer is not rebound, so assigning to a view writes into
    // the buffer behind it.
    if (other.data != data && frames > 0)
        std::copy_n (other.data, frames, data);
    return *this;
}

AudioChannel& AudioChannel::operator+= (const AudioChannel& other) noexcept
{
    AddSamples (frames, other.data, data, data);
    return *this;
}

AudioChannel& AudioChannel::operator-= (const AudioChannel& other) noexcept
{
    SubtractSamples (frames, other.data, data, data);
    return *this;
}

void AudioChannel::Clear() noexcept
{
    std::fill_n (data, frames, 0.0f);
}
} // namespace spatial
