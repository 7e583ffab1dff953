/*
 * Turns a sequence of buffers into host reads of arbitrary length. Both take operations run
 * through Join, which fetches buffers and works out each run, while a small lambda does the
 * export. The current buffer and the read position persist between calls, so a take can stop
 * inside a block and the next one carries on from there.
 */
#include "renderer/buffers/BlockJoiner.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace spatial
{
BlockJoiner::BlockJoiner (Provider providerCallback) : provider (std::move (providerCallback))
{
}

template <typename Copy>
std::size_t BlockJoiner::Join (std::size_t frames, Copy&& copy)
{
    std::size_t written = 0;
    while (written < frames)
    {
        if (currentBuffer == nullptr)
        {
            // A null answer leaves no current buffer, so the next take asks the provider again.
            currentBuffer = provider();
            if (currentBuffer == nullptr)
                break;
            readPosition = 0;
        }

        // The run stops at the end of the block or of the request, whichever comes first. With
        // 256-frame blocks a take of 400 copies 256 and then 144; the next take of 400 copies 112,
        // 256 and 32.
        const auto n = std::min (currentBuffer->GetFrameCount() - readPosition, frames - written);
        // The lambda reads readPosition itself, so the copy has to come before the position moves.
        copy (written, n);
        written += n;
        readPosition += n;

        if (readPosition >= currentBuffer->GetFrameCount())
        {
            currentBuffer = nullptr;
            readPosition = 0;
        }
    }
    return written;
}

template <typename T>
std::size_t BlockJoiner::JoinInterleaved (T* output, std::size_t channels, std::size_t frames)
{
    return Join (frames, [&] (std::size_t written, std::size_t n) {
        currentBuffer->ExportInterleavedAt (readPosition, output, frames, channels, written, n);
    });
}

template <typename T>
std::size_t BlockJoiner::JoinPlanar (T* const* output, std::size_t channels, std::size_t frames)
{
    return Join (frames, [&] (std::size_t written, std::size_t n) {
        currentBuffer->ExportPlanarAt (readPosition, output, frames, channels, written, n);
    });
}

template <typename T>
std::size_t BlockJoiner::TakeInterleaved (T* output, std::size_t channels, std::size_t frames)
{
    return JoinInterleaved (output, channels, frames);
}

template <typename T>
std::size_t BlockJoiner::TakePlanar (T* const* output, std::size_t channels, std::size_t frames)
{
    return JoinPlanar (output, channels, frames);
}

void BlockJoiner::Clear() noexcept
{
    currentBuffer = nullptr;
    readPosition = 0;
}

// Template bodies defined in a source file link elsewhere only for the types listed here.
template std::size_t BlockJoiner::TakeInterleaved<float> (float*, std::size_t, std::size_t);
template std::size_t BlockJoiner::TakeInterleaved<std::int16_t> (std::int16_t*, std::size_t, std::size_t);
template std::size_t BlockJoiner::TakePlanar<float> (float* const*, std::size_t, std::size_t);
template std::size_t BlockJoiner::TakePlanar<std::int16_t> (std::int16_t* const*, std::size_t, std::size_t);
template std::size_t BlockJoiner::JoinInterleaved<float> (float*, std::size_t, std::size_t);
template std::size_t BlockJoiner::JoinInterleaved<std::int16_t> (std::int16_t*, std::size_t, std::size_t);
template std::size_t BlockJoiner::JoinPlanar<float> (float* const*, std::size_t, std::size_t);
template std::size_t BlockJoiner::JoinPlanar<std::int16_t> (std::int16_t* const*, std::size_t, std::size_t);
} // namespace spatial
