/*
 * Keeps the samples of all channels in one storage block and gives access to them through
 * per-channel views spaced one padded stride apart. Copies allocate their own storage and views
 * and then copy samples, while moves take over both. Whenever the storage is resized or the frame
 * count changes, the views must be rebuilt.
 */
#include "renderer/buffers/AudioBuffer.h"

#include "renderer/buffers/SampleKernels.h"

#include <utility>

namespace spatial
{
AudioBuffer::AudioBuffer() noexcept = default;

AudioBuffer::AudioBuffer (std::size_t channelCount, std::size_t frameCount) : frames (frameCount)
{
    AllocateChannels (channelCount);
}

AudioBuffer::~AudioBuffer() = default;

AudioBuffer::AudioBuffer (const AudioBuffer& other) : frames (other.frames), sourceId (other.sourceId)
{
    AllocateChannels (other.GetChannelCount());
    // This relies on view assignment copying samples; rebinding the view would leave both buffers
    // sharing one storage.
    for (std::size_t k = 0; k < channels.size(); ++k)
        channels[k] = other.channels[k];
}

AudioBuffer::AudioBuffer (AudioBuffer&& other) noexcept
    : frames (std::exchange (other.frames, 0)),
      storage (std::move (other.storage)),
      floatCount (std::exchange (other.floatCount, 0)),
      channels (std::move (other.channels)),
      sourceId (std::exchange (other.sourceId, -1))
{
    // Leaves the source a valid empty buffer with no frames, channels or views into the storage it
    // gave away.
    other.storage = Storage();
    other.channels.clear();
}

AudioBuffer& AudioBuffer::operator= (const AudioBuffer& other)
{
    if (this == &other)
        return *this;

    frames = other.frames;
    sourceId = other.sourceId;
    AllocateChannels (other.GetChannelCount());
    for (std::size_t k = 0; k < channels.size(); ++k)
        channels[k] = other.channels[k];
    return *this;
}

AudioBuffer& AudioBuffer::operator= (AudioBuffer&& other) noexcept
{
    if (this == &other)
        return *this;

    frames = std::exchange (other.frames, 0);
    storage = std::move (other.storage);
    floatCount = std::exchange (other.floatCount, 0);
    channels = std::move (other.channels);
    sourceId = std::exchange (other.sourceId, -1);
    other.storage = Storage();
    other.channels.clear();
    return *this;
}

std::size_t AudioBuffer::GetChannelStride() const noexcept
{
    // Rounds a channel up to whole 64-byte units, 16 floats each: 100 frames take 112 floats, so
    // the second channel starts at float 112.
    return PaddedElementCount (frames, sizeof (float), 64);
}

void AudioBuffer::AllocateChannels (std::size_t channelCount)
{
    // The frame count must be set beforehand, since the stride depends on it. The resize zeroes
    // only newly added floats; reused ones keep their old values.
    floatCount = channelCount * GetChannelStride();
    storage.resize (floatCount, 0.0f);
    RebuildViews (channelCount);
}

void AudioBuffer::RebuildViews (std::size_t channelCount)
{
    channels.clear();
    channels.reserve (channelCount);
    const auto stride = GetChannelStride();
    for (std::size_t k = 0; k < channelCount; ++k)
        channels.emplace_back (storage.data() + k * stride, frames);
}

void AudioBuffer::Clear() noexcept
{
    for (auto& channel : channels)
    {
        channel.SetEnabled (true);
        channel.Clear();
    }
}

std::size_t AudioBuffer::GetChannelPointers (std::vector<float*>& pointers) noexcept
{
    // Writes by index without resizing, so the caller's vector must already have an entry for
    // every channel.
    for (std::size_t k = 0; k < channels.size(); ++k)
        pointers[k] = channels[k].begin();
    return channels.size();
}

std::size_t AudioBuffer::GetChannelPointers (std::vector<const float*>& pointers) const noexcept
{
    for (std::size_t k = 0; k < channels.size(); ++k)
        pointers[k] = channels[k].begin();
    return channels.size();
}
} // namespace spatial
