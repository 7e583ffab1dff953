/*
 * Keeps a signal's past in one circular channel, as long as the maximum delay plus one block so
 * that the longest delay still finds a whole block. Write advances the cursor, which then marks
 * the oldest frame; ReadDelayed counts back from it and changes nothing, so a block must be
 * written before it can be read at delay 0.
 */
#include "renderer/buffers/DelayLine.h"

#include <algorithm>
#include <utility>

namespace spatial
{
DelayLine::DelayLine (std::size_t maximum, std::size_t frames) : framesPerBuffer (frames)
{
    SetMaximumDelay (maximum);
}

void DelayLine::SetMaximumDelay (std::size_t maximum)
{
    maximumDelay = maximum;
    const auto newLength = maximum + framesPerBuffer;

    if (storage.GetChannelCount() == 0)
    {
        storage = AudioBuffer (1, newLength);
        return;
    }

    const auto length = storage.GetFrameCount();
    if (length - framesPerBuffer >= maximum)
        return;

    // The past is laid out oldest first, so that the newest sample sits at frame length - 1 and the frames
    // from `length` on hold silence older than anything written.
    AudioBuffer grown (1, newLength);
    const float* oldData = storage[0].begin();
    float* newData = grown[0].begin();
    std::copy (oldData + writeCursor, oldData + length, newData);
    std::copy (oldData, oldData + writeCursor, newData + (length - writeCursor));
    storage = std::move (grown);
    writeCursor = length;
}

void DelayLine::Write (const AudioChannel& input) noexcept
{
    const auto length = storage.GetFrameCount();
    // Also keeps the modulo below from dividing by zero when the maximum delay is 0 too.
    if (framesPerBuffer == 0)
        return;
    float* data = storage[0].begin();
    // With length 5, blocks of 2 and the cursor at 4, one frame lands at 4, one at 0, and the
    // cursor becomes 1.
    const auto first = std::min (length - writeCursor, framesPerBuffer);
    std::copy_n (input.begin(), first, data + writeCursor);
    std::copy_n (input.begin() + first, framesPerBuffer - first, data);
    writeCursor = (writeCursor + framesPerBuffer) % length;
}

void DelayLine::ReadDelayed (std::size_t delay, AudioChannel* output) const noexcept
{
    const auto length = storage.GetFrameCount();
    if (framesPerBuffer == 0)
        return;
    const float* data = storage[0].begin();
    // Adding length first keeps the unsigned difference from dropping below zero. With length 5,
    // blocks of 2 and the cursor at 1, delay 0 starts at 4 and delay 3 at 1.
    const auto start = (length + writeCursor - delay - framesPerBuffer) % length;
    const auto first = std::min (length - start, framesPerBuffer);
    std::copy_n (data + start, first, output->begin());
    std::copy_n (data, framesPerBuffer - first, output->begin() + first);
}
} // namespace spatial
