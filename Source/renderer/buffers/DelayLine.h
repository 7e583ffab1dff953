#pragma once

#include "renderer/buffers/AudioBuffer.h"

#include <cstddef>

namespace spatial
{
/** The recent past of one signal, written one block at a time and read back delayed by any whole number
    of frames up to a maximum. Starts with silence as its past. Audio thread; allocates only at
    construction and when SetMaximumDelay grows beyond the storage. */
class DelayLine
{
public:
    DelayLine (std::size_t maximumDelay, std::size_t framesPerBuffer);

    /** Sets the largest delay that reads may ask for. Growing beyond the storage reallocates and keeps
        every sample written so far at its place in time; the storage never shrinks. */
    void SetMaximumDelay (std::size_t maximumDelay);

    /** Appends one block of framesPerBuffer frames. */
    void Write (const AudioChannel& input) noexcept;
    /** Writes framesPerBuffer frames delayed by `delay` frames (0 = the block written last) into the output
        from its frame 0. `delay` must not exceed the maximum delay. */
    void ReadDelayed (std::size_t delay, AudioChannel* output) const noexcept;

    std::size_t GetMaximumDelay() const noexcept { return maximumDelay; }

private:
    std::size_t maximumDelay = 0;
    std::size_t framesPerBuffer;
    AudioBuffer storage;
    std::size_t writeCursor = 0;
};
} // namespace spatial
