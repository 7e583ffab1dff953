/*
 * Regroups incoming host audio into fixed-size buffers. Both add operations run through Split,
 * which tracks the current buffer and its fill position, while a lambda does the import. Those two
 * fields persist between calls, so several chunks may fill one block. A full buffer goes to the
 * supplier at once; a partly filled one is handed over by Flush or abandoned by Clear.
 */
#include "renderer/buffers/BlockSplitter.h"

#include "renderer/buffers/NullLogSink.h"
#include "renderer/buffers/SampleConversion.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace spatial
{
BlockSplitter::BlockSplitter (std::size_t channelCount, std::size_t frames, Supplier supplierCallback)
    : channels (channelCount), framesPerBlock (frames), supplier (std::move (supplierCallback))
{
}

template <typename Copy>
void BlockSplitter::Split (std::size_t frames, Copy&& copy)
{
    std::size_t consumed = 0;
    while (consumed < frames)
    {
        if (currentBuffer == nullptr)
        {
            // Reached on the first add, after Clear and after a null answer, so a supplier that
            // ran dry is asked again by the next add.
            currentBuffer = supplier (nullptr);
            if (currentBuffer == nullptr)
            {
                GetNullLogSink() << "No input buffer received";
                return;
            }
            fillPosition = 0;
        }

        // Blocks of 256 fed with 480 frames take 256 and 224; the next 480 split into 32, 256 and
        // 192.
        const auto n = std::min (framesPerBlock - fillPosition, frames - consumed);
        copy (consumed, n);
        consumed += n;
        fillPosition += n;

        if (fillPosition >= framesPerBlock)
        {
            // Happens as soon as the block is full, even when the input ends exactly here, so a
            // finished block does not wait for the next chunk.
            currentBuffer = supplier (currentBuffer);
            fillPosition = 0;
            if (currentBuffer == nullptr)
            {
                GetNullLogSink() << "No input buffer received";
                return;
            }
        }
    }
}

template <typename T>
void BlockSplitter::SplitInterleaved (const T* input, std::size_t, std::size_t frames)
{
    Split (frames, [&] (std::size_t consumed, std::size_t n) {
        // channels is the member: it sets the source stride, while the number of channels written
        // comes from the target buffer.
        ImportInterleavedAt (input, frames, channels, consumed, fillPosition, n, currentBuffer);
    });
}

template <typename T>
void BlockSplitter::SplitPlanar (const T* const* input, std::size_t, std::size_t frames)
{
    Split (frames, [&] (std::size_t consumed, std::size_t n) {
        ImportPlanarAt (input, frames, channels, consumed, fillPosition, n, currentBuffer);
    });
}

template <typename T>
void BlockSplitter::AddInterleaved (const T* input, std::size_t channelCount, std::size_t frames)
{
    SplitInterleaved (input, channelCount, frames);
}

template <typename T>
void BlockSplitter::AddPlanar (const T* const* input, std::size_t channelCount, std::size_t frames)
{
    SplitPlanar (input, channelCount, frames);
}

std::size_t BlockSplitter::Flush()
{
    // A fill position of 0 means nothing was written yet; such a buffer is kept for the next add
    // instead of going out as silence.
    if (fillPosition == 0 || currentBuffer == nullptr)
        return 0;

    const auto blockFrames = currentBuffer->GetFrameCount();
    for (auto& channel : *currentBuffer)
        std::fill (channel.begin() + fillPosition, channel.end(), 0.0f);

    // Computed before the position is reset: 100 frames in a 256-frame buffer give 156.
    const auto padded = blockFrames - fillPosition;
    currentBuffer = supplier (currentBuffer);
    fillPosition = 0;
    return padded;
}

void BlockSplitter::Clear() noexcept
{
    currentBuffer = nullptr;
    fillPosition = 0;
}

template void BlockSplitter::AddInterleaved<float> (const float*, std::size_t, std::size_t);
template void BlockSplitter::AddInterleaved<std::int16_t> (const std::int16_t*, std::size_t, std::size_t);
template void BlockSplitter::AddPlanar<float> (const float* const*, std::size_t, std::size_t);
template void BlockSplitter::AddPlanar<std::int16_t> (const std::int16_t* const*, std::size_t, std::size_t);
template void BlockSplitter::SplitInterleaved<float> (const float*, std::size_t, std::size_t);
template void BlockSplitter::SplitInterleaved<std::int16_t> (const std::int16_t*, std::size_t, std::size_t);
template void BlockSplitter::SplitPlanar<float> (const float* const*, std::size_t, std::size_t);
template void BlockSplitter::SplitPlanar<std::int16_t> (const std::int16_t* const*, std::size_t, std::size_t);
} // namespace spatial
