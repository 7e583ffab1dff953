#pragma once

#include <cstddef>

namespace spatial
{
/** A view of one channel of an AudioBuffer: first-sample pointer, frame count and an enabled flag that
    mixers read (disabled channels are skipped). It owns nothing.

    Copy construction copies the view; assignment copies SAMPLES (this channel's frame count of them) from
    the other channel, which must be at least as long, and keeps this channel's enabled flag. Indices are not
    checked. Used by one thread at a time. */
class AudioChannel
{
public:
    AudioChannel (float* firstSample, std::size_t frames) noexcept;
    AudioChannel (const AudioChannel&) noexcept = default;

    /** Copies the other channel's samples into this one (nothing when both are the same channel). */
    AudioChannel& operator= (const AudioChannel& other) noexcept;
    /** this[i] += other[i] for every frame of this channel. */
    AudioChannel& operator+= (const AudioChannel& other) noexcept;
    /** this[i] -= other[i] for every frame of this channel. */
    AudioChannel& operator-= (const AudioChannel& other) noexcept;

    float& operator[] (std::size_t frame) noexcept { return data[frame]; }
    const float& operator[] (std::size_t frame) const noexcept { return data[frame]; }
    float& At (std::size_t frame) noexcept { return data[frame]; }
    const float& At (std::size_t frame) const noexcept { return data[frame]; }

    float* begin() noexcept { return data; }
    const float* begin() const noexcept { return data; }
    float* end() noexcept { return data + frames; }
    const float* end() const noexcept { return data + frames; }
    /** One past the last frame. */
    float* End() noexcept { return end(); }
    const float* End() const noexcept { return end(); }

    std::size_t GetFrameCount() const noexcept { return frames; }

    /** Writes 0.0 to every frame. */
    void Clear() noexcept;

    void SetEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled; }
    bool IsEnabled() const noexcept { return enabled; }

private:
    float* data;
    std::size_t frames;
    bool enabled = true;
};
} // namespace spatial
