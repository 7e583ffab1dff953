#pragma once

#include "renderer/buffers/AlignedAllocator.h"
#include "renderer/buffers/AudioChannel.h"

#include <cstddef>
#include <vector>

namespace spatial
{
/** The renderer's planar block of 32-bit float samples: every channel has the same frame count and lives
    in one owned storage array; channel k starts at k * GetChannelStride() floats, on a 64-byte boundary
    (the stride is the frame count rounded up to 16 floats). The spare floats after a channel belong to no
    channel. A source id (-1 for none) tells mixers and nodes whose audio the buffer carries.

    Construct (allocates, everything 0.0, every channel enabled), then process without allocating.
    AllocateChannels and copy assignment rebuild the channel views (earlier views become invalid); moving
    never does. Allocation failure throws std::bad_alloc. Used by one thread at a time.

    @code
    spatial::AudioBuffer block (2, 256);
    spatial::ScaleSamples (block.GetFrameCount(), 0.5f, block[0].begin(), block[1].begin());
    @endcode */
class AudioBuffer
{
public:
    using Storage = std::vector<float, AlignedAllocator<float, 64>>;

    /** 0 frames, no channels, source id -1. */
    AudioBuffer() noexcept;
    /** `channels` channels of `frames` frames, all 0.0 and enabled, source id -1. */
    AudioBuffer (std::size_t channels, std::size_t frames);
    ~AudioBuffer();

    /** Same frames, channels, samples and source id; every channel enabled. */
    AudioBuffer (const AudioBuffer& other);
    /** Takes the storage and the views (which stay valid); the source is left empty with id -1. */
    AudioBuffer (AudioBuffer&& other) noexcept;
    /** Takes frames, source id, channel count and samples of `other`; every channel ends up enabled. */
    AudioBuffer& operator= (const AudioBuffer& other);
    /** As move construction; this buffer's old storage is released. */
    AudioBuffer& operator= (AudioBuffer&& other) noexcept;

    /** Sets the channel count: existing floats keep their place and value, new ones are 0.0, and every
        view is rebuilt enabled. Reuses the storage when it is large enough. */
    void AllocateChannels (std::size_t channels);

    /** Enables and zero-fills every channel (the spare floats after each channel are untouched). */
    void Clear() noexcept;

    std::size_t GetChannelCount() const noexcept { return channels.size(); }
    std::size_t GetFrameCount() const noexcept { return frames; }
    /** Floats from one channel start to the next (frames padded to 64 bytes). */
    std::size_t GetChannelStride() const noexcept;

    AudioChannel& GetChannel (std::size_t index) noexcept { return channels[index]; }
    const AudioChannel& GetChannel (std::size_t index) const noexcept { return channels[index]; }
    AudioChannel& operator[] (std::size_t index) noexcept { return channels[index]; }
    const AudioChannel& operator[] (std::size_t index) const noexcept { return channels[index]; }

    std::vector<AudioChannel>::iterator begin() noexcept { return channels.begin(); }
    std::vector<AudioChannel>::iterator end() noexcept { return channels.end(); }
    std::vector<AudioChannel>::const_iterator begin() const noexcept { return channels.begin(); }
    std::vector<AudioChannel>::const_iterator end() const noexcept { return channels.end(); }

    /** Writes channel k's first-sample pointer into pointers[k]; the vector must already hold at least
        GetChannelCount() entries (it is not resized). Returns the channel count. */
    std::size_t GetChannelPointers (std::vector<float*>& pointers) noexcept;
    std::size_t GetChannelPointers (std::vector<const float*>& pointers) const noexcept;

    /** The whole storage: GetChannelCount() * GetChannelStride() floats, spare floats included. */
    float* GetData() noexcept { return storage.data(); }
    const float* GetData() const noexcept { return storage.data(); }
    std::size_t GetStorageSize() const noexcept { return floatCount; }

    int GetSourceId() const noexcept { return sourceId; }
    void SetSourceId (int id) noexcept { sourceId = id; }

    /** Export to host memory, T being float or int16_t (int16: x * 32767 clamped to +-32767 and truncated
        toward zero; NaN gives 0). No allocation; nothing is checked: the host side holds enough frames and
        channels, and a plain export of `frames` must not exceed this buffer's frames. */

    /** Frames 0..frames-1 of channels 0..channels-1, interleaved. */
    template <typename T>
    void ExportInterleaved (T* output, std::size_t frames, std::size_t channels) const noexcept;
    /** The same into one array per host channel. */
    template <typename T>
    void ExportPlanar (T* const* output, std::size_t frames, std::size_t channels) const noexcept;
    /** n frames from frame bufferOffset into the interleaved output from frame outputOffset. */
    template <typename T>
    void ExportInterleavedAt (std::size_t bufferOffset, T* output, std::size_t outputFrames,
                              std::size_t outputChannels, std::size_t outputOffset, std::size_t n) const noexcept;
    /** The same into one array per host channel. */
    template <typename T>
    void ExportPlanarAt (std::size_t bufferOffset, T* const* output, std::size_t outputFrames,
                         std::size_t outputChannels, std::size_t outputOffset, std::size_t n) const noexcept;

    /** The routines behind the exports. bufferFrames/outputFrames are informative only. The interleaved
        form writes host channel k from buffer channel k; the planar form host channel k from buffer channel
        map[k], or k when `channelMap` is null. */
    template <typename T>
    void ExportInterleavedCore (std::size_t bufferFrames, std::size_t bufferChannels, std::size_t bufferOffset,
                                T* output, std::size_t outputFrames, std::size_t outputChannels,
                                std::size_t outputOffset, std::size_t n) const noexcept;
    template <typename T>
    void ExportPlanarCore (std::size_t bufferFrames, std::size_t bufferChannels, std::size_t bufferOffset,
                           const std::vector<std::size_t>* channelMap, T* const* output, std::size_t outputFrames,
                           std::size_t outputChannels, std::size_t outputOffset, std::size_t n) const noexcept;

private:
    std::size_t frames = 0;
    Storage storage;
    std::size_t floatCount = 0;
    std::vector<AudioChannel> channels;
    int sourceId = -1;

    void RebuildViews (std::size_t channelCount);
};
} // namespace spatial
