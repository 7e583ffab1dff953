#pragma once

#include "renderer/buffers/AudioBuffer.h"

#include <cstddef>
#include <functional>

namespace spatial
{
/** Writes fixed-size AudioBuffers, taken one after another from a provider, out to host arrays of any
    length. A buffer is forgotten (never handed back) once its last frame is read; a null answer from the
    provider ends the take. One thread; no allocation. */
class BlockJoiner
{
public:
    /** Returns the next buffer to read, or null when none is ready. */
    using Provider = std::function<const AudioBuffer*()>;

    explicit BlockJoiner (Provider provider);

    /** Writes up to `frames` frames of `channels` channels, interleaved; returns the frames written, fewer
        when the provider runs out. */
    template <typename T>
    std::size_t TakeInterleaved (T* output, std::size_t channels, std::size_t frames);
    /** The same into one array per channel. */
    template <typename T>
    std::size_t TakePlanar (T* const* output, std::size_t channels, std::size_t frames);

    /** Forgets the current buffer and starts again. */
    void Clear() noexcept;
    /** Frames already taken from the current buffer. */
    std::size_t GetBlockPosition() const noexcept { return readPosition; }
    /** Frames of the current buffer not yet taken; 0 when there is none. */
    std::size_t GetFramesLeftInBlock() const noexcept
    {
        return currentBuffer == nullptr ? 0 : currentBuffer->GetFrameCount() - readPosition;
    }

    /** The copy loops behind the take operations. */
    template <typename T>
    std::size_t JoinInterleaved (T* output, std::size_t channels, std::size_t frames);
    template <typename T>
    std::size_t JoinPlanar (T* const* output, std::size_t channels, std::size_t frames);

private:
    Provider provider;
    const AudioBuffer* currentBuffer = nullptr;
    std::size_t readPosition = 0;

    template <typename Copy>
    std::size_t Join (std::size_t frames, Copy&& copy);
};
} // namespace spatial
