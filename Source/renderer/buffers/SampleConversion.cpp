/*
 * Moves samples between host memory, interleaved or one array per channel, and the planar float
 * AudioBuffer, converting 16-bit integers on the way. The public imports and exports are thin:
 * they settle offsets, frame count and channel map, then call one of four core routines, one for
 * each direction and layout. The cores check no ranges; imports without an offset clamp the frame
 * count first, whereas those with an offset and the exports rely on the caller. Two-channel
 * interleaved audio takes its own path through the stereo helpers.
 */
#include "renderer/buffers/SampleConversion.h"

#include <algorithm>

namespace spatial
{
namespace
{
// The overloads let one import loop serve both sample types; float passes through unscaled and
// unclamped.
inline float ToFloat (float x) noexcept { return x; }
inline float ToFloat (std::int16_t x) noexcept { return Int16SampleToFloat (x); }

// A template instead of overloads, because only the return type differs and overloads cannot be
// told apart by that. Any T other than float takes the 16-bit branch.
template <typename T>
inline T FromFloat (float x) noexcept
{
    if constexpr (std::is_same_v<T, float>)
        return x;
    else
        return FloatSampleToInt16 (x);
}

// A null map means identity. A given map needs an entry for each k that is asked for; the index is
// not checked.
inline std::size_t MappedChannel (const std::vector<std::size_t>* channelMap, std::size_t k) noexcept
{
    return channelMap != nullptr ? (*channelMap)[k] : k;
}

// Splits two-channel audio with a free choice of source for each side. Both sources must be 0 or
// 1, as a larger value would reach into the next frame.
template <typename T>
inline void DeinterleaveStereo (std::size_t n, const T* interleaved, std::size_t leftSource, std::size_t rightSource,
                                float* left, float* right) noexcept
{
    if (leftSource == 0 && rightSource == 1)
    {
        if constexpr (std::is_same_v<T, float>)
            DeinterleaveStereoFloat (n, interleaved, left, right);
        else
            DeinterleaveStereoInt16 (n, interleaved, left, right);
        return;
    }
    // Covers swapped and doubled channels: with sources 1 and 0, frame 3 puts interleaved[7] in
    // left and interleaved[6] in right.
    for (std::size_t i = 0; i < n; ++i)
    {
        left[i] = ToFloat (interleaved[2 * i + leftSource]);
        right[i] = ToFloat (interleaved[2 * i + rightSource]);
    }
}
} // namespace

void Int16ToFloat (std::size_t n, const std::int16_t* input, float* output) noexcept
{
    for (std::size_t i = 0; i < n; ++i)
        output[i] = Int16SampleToFloat (input[i]);
}

void FloatToInt16 (std::size_t n, const float* input, std::int16_t* output) noexcept
{
    for (std::size_t i = 0; i < n; ++i)
        output[i] = FloatSampleToInt16 (input[i]);
}

// The specialisations give the planar cores one name for converting a row, with the loop picked at
// compile time from the two sample types.
template <>
void ConvertRow<std::int16_t, float> (std::size_t n, const std::int16_t* input, float* output) noexcept
{
    Int16ToFloat (n, input, output);
}

template <>
void ConvertRow<float, float> (std::size_t n, const float* input, float* output) noexcept
{
    // Input and output may be the same row, in which case there is nothing to move.
    if (n > 0 && input != output)
        std::copy_n (input, n, output);
}

template <>
void ConvertRow<float, std::int16_t> (std::size_t n, const float* input, std::int16_t* output) noexcept
{
    FloatToInt16 (n, input, output);
}

void DeinterleaveStereoInt16 (std::size_t n, const std::int16_t* interleaved, float* left, float* right) noexcept
{
    for (std::size_t i = 0; i < n; ++i)
    {
        left[i] = Int16SampleToFloat (interleaved[2 * i]);
        right[i] = Int16SampleToFloat (interleaved[2 * i + 1]);
    }
}

void DeinterleaveStereoFloat (std::size_t n, const float* interleaved, float* left, float* right) noexcept
{
    for (std::size_t i = 0; i < n; ++i)
    {
        left[i] = interleaved[2 * i];
        right[i] = interleaved[2 * i + 1];
    }
}

void InterleaveStereoInt16 (std::size_t n, const float* left, const float* right, std::int16_t* interleaved) noexcept
{
    for (std::size_t i = 0; i < n; ++i)
    {
        interleaved[2 * i] = FloatSampleToInt16 (left[i]);
        interleaved[2 * i + 1] = FloatSampleToInt16 (right[i]);
    }
}

// The float form stores values as they are, so samples outside -1 to 1 are kept.
void InterleaveStereoFloat (std::size_t n, const float* left, const float* right, float* interleaved) noexcept
{
    for (std::size_t i = 0; i < n; ++i)
    {
        interleaved[2 * i] = left[i];
        interleaved[2 * i + 1] = right[i];
    }
}

// Shared by the interleaved imports. The unnamed parameters, the frame counts of source and
// target, are not read, so the caller must ensure that each offset plus n stays in range. The
// target decides how many channels are written; source channels that none of them selects are
// ignored.
template <typename T>
void ImportInterleavedCore (const T* source, std::size_t, std::size_t sourceChannels, std::size_t sourceOffset,
                            const std::vector<std::size_t>* channelMap, AudioBuffer* target, std::size_t,
                            std::size_t targetChannels, std::size_t targetOffset, std::size_t n) noexcept
{
    // Offsets count frames, so they are scaled by the channel count: frame 10 of a 6-channel
    // source starts at sample 60.
    const T* base = source + sourceOffset * sourceChannels;

    // Needs two channels on both sides. A stereo source for a mono target goes through the general
    // loop and, without a map, gives only its first channel.
    if (sourceChannels == 2 && targetChannels == 2)
    {
        DeinterleaveStereo (n, base, MappedChannel (channelMap, 0), MappedChannel (channelMap, 1),
                            (*target)[0].begin() + targetOffset, (*target)[1].begin() + targetOffset);
        return;
    }

    for (std::size_t k = 0; k < targetChannels; ++k)
    {
        // Without a map s equals k, so the target may not have more channels than the source;
        // otherwise the index would run into the following frame.
        const auto s = MappedChannel (channelMap, k);
        float* out = (*target)[k].begin() + targetOffset;
        // Steps one whole source frame at a time: with 6 channels and s = 2, frame 3 is read from
        // base[20].
        for (std::size_t j = 0; j < n; ++j)
            out[j] = ToFloat (base[j * sourceChannels + s]);
    }
}

// Converts a row at a time, since planar channels are contiguous on both sides. Each selected
// source pointer must reach sourceOffset + n samples.
template <typename T>
void ImportPlanarCore (const T* const* source, std::size_t, std::size_t, std::size_t sourceOffset,
                       const std::vector<std::size_t>* channelMap, AudioBuffer* target, std::size_t,
                       std::size_t targetChannels, std::size_t targetOffset, std::size_t n) noexcept
{
    for (std::size_t k = 0; k < targetChannels; ++k)
        ConvertRow<T, float> (n, source[MappedChannel (channelMap, k)] + sourceOffset,
                              (*target)[k].begin() + targetOffset);
}

// Clamps to the shorter side: 300 frames into a 256-frame buffer store the first 256, whereas 100
// frames leave buffer frames 100 to 255 with their old content.
template <typename T>
void ImportInterleaved (const T* samples, std::size_t frames, std::size_t channels, AudioBuffer* buffer) noexcept
{
    const auto n = std::min (frames, buffer->GetFrameCount());
    ImportInterleavedCore (samples, frames, channels, 0, nullptr, buffer, buffer->GetFrameCount(),
                           buffer->GetChannelCount(), 0, n);
}

template <typename T>
void ImportPlanar (const T* const* channelPointers, std::size_t frames, std::size_t channels,
                   AudioBuffer* buffer) noexcept
{
    const auto n = std::min (frames, buffer->GetFrameCount());
    ImportPlanarCore (channelPointers, frames, channels, 0, nullptr, buffer, buffer->GetFrameCount(),
                      buffer->GetChannelCount(), 0, n);
}

// channelMap[k] names the source channel for buffer channel k, so {1, 0} swaps a stereo pair and
// {0, 0} puts the first channel in both.
template <typename T>
void ImportInterleavedRemapped (const T* samples, std::size_t frames, std::size_t channels,
                                const std::vector<std::size_t>& channelMap, AudioBuffer* buffer) noexcept
{
    const auto n = std::min (frames, buffer->GetFrameCount());
    ImportInterleavedCore (samples, frames, channels, 0, &channelMap, buffer, buffer->GetFrameCount(),
                           buffer->GetChannelCount(), 0, n);
}

// Here the map picks among the source pointers, so pointers it does not name are not used.
template <typename T>
void ImportPlanarRemapped (const T* const* channelPointers, std::size_t frames, std::size_t channels,
                           const std::vector<std::size_t>& channelMap, AudioBuffer* buffer) noexcept
{
    const auto n = std::min (frames, buffer->GetFrameCount());
    ImportPlanarCore (channelPointers, frames, channels, 0, &channelMap, buffer, buffer->GetFrameCount(),
                      buffer->GetChannelCount(), 0, n);
}

// Takes n as given, without the clamp of the whole-buffer import. BlockSplitter keeps it within
// both the input and the block.
template <typename T>
void ImportInterleavedAt (const T* samples, std::size_t frames, std::size_t channels, std::size_t sourceOffset,
                          std::size_t targetOffset, std::size_t n, AudioBuffer* buffer) noexcept
{
    ImportInterleavedCore (samples, frames, channels, sourceOffset, nullptr, buffer, buffer->GetFrameCount(),
                           buffer->GetChannelCount(), targetOffset, n);
}

template <typename T>
void ImportPlanarAt (const T* const* channelPointers, std::size_t frames, std::size_t channels,
                     std::size_t sourceOffset, std::size_t targetOffset, std::size_t n, AudioBuffer* buffer) noexcept
{
    ImportPlanarCore (channelPointers, frames, channels, sourceOffset, nullptr, buffer, buffer->GetFrameCount(),
                      buffer->GetChannelCount(), targetOffset, n);
}

template <typename T>
void ImportInterleavedVector (const std::vector<T>& samples, std::size_t channels, AudioBuffer* buffer) noexcept
{
    // An empty vector leaves the buffer as it was. Past this point channels must not be 0, because
    // it divides the sample count.
    if (samples.empty())
        return;
    // The division drops an incomplete last frame: 7 samples in 2 channels make 3 frames.
    ImportInterleaved (samples.data(), samples.size() / channels, channels, buffer);
}

// bufferChannels only decides on the stereo path. The general loop runs over the output channels,
// so there may be no more of them than the buffer has; with fewer, the remaining buffer channels
// are left out, not mixed in.
template <typename T>
void AudioBuffer::ExportInterleavedCore (std::size_t, std::size_t bufferChannels, std::size_t bufferOffset, T* output,
                                         std::size_t, std::size_t outputChannels, std::size_t outputOffset,
                                         std::size_t n) const noexcept
{
    T* base = output + outputOffset * outputChannels;

    if (bufferChannels == 2 && outputChannels == 2)
    {
        const float* left = channels[0].begin() + bufferOffset;
        const float* right = channels[1].begin() + bufferOffset;
        if constexpr (std::is_same_v<T, float>)
            InterleaveStereoFloat (n, left, right, base);
        else
            InterleaveStereoInt16 (n, left, right, base);
        return;
    }

    for (std::size_t k = 0; k < outputChannels; ++k)
    {
        const float* in = channels[k].begin() + bufferOffset;
        // With 4 output channels, channel 1 of frame 2 lands at base[9].
        for (std::size_t j = 0; j < n; ++j)
            base[j * outputChannels + k] = FromFloat<T> (in[j]);
    }
}

// The map is applied on the buffer side, so several host channels may draw from the same buffer
// channel.
template <typename T>
void AudioBuffer::ExportPlanarCore (std::size_t, std::size_t, std::size_t bufferOffset,
                                    const std::vector<std::size_t>* channelMap, T* const* output, std::size_t,
                                    std::size_t outputChannels, std::size_t outputOffset, std::size_t n) const noexcept
{
    for (std::size_t k = 0; k < outputChannels; ++k)
        ConvertRow<float, T> (n, channels[MappedChannel (channelMap, k)].begin() + bufferOffset,
                              output[k] + outputOffset);
}

template <typename T>
void AudioBuffer::ExportInterleaved (T* output, std::size_t frameCount, std::size_t channelCount) const noexcept
{
    // frames is the member, the buffer's own length; frameCount sets how much is copied and is not
    // clamped to it.
    ExportInterleavedCore (frames, GetChannelCount(), 0, output, frameCount, channelCount, 0, frameCount);
}

template <typename T>
void AudioBuffer::ExportPlanar (T* const* output, std::size_t frameCount, std::size_t channelCount) const noexcept
{
    ExportPlanarCore (frames, GetChannelCount(), 0, nullptr, output, frameCount, channelCount, 0, frameCount);
}

template <typename T>
void AudioBuffer::ExportInterleavedAt (std::size_t bufferOffset, T* output, std::size_t outputFrames,
                                       std::size_t outputChannels, std::size_t outputOffset,
                                       std::size_t n) const noexcept
{
    // BlockJoiner comes through here with n limited to what is left in its block and in the host
    // request.
    ExportInterleavedCore (frames, GetChannelCount(), bufferOffset, output, outputFrames, outputChannels, outputOffset,
                           n);
}

template <typename T>
void AudioBuffer::ExportPlanarAt (std::size_t bufferOffset, T* const* output, std::size_t outputFrames,
                                  std::size_t outputChannels, std::size_t outputOffset, std::size_t n) const noexcept
{
    ExportPlanarCore (frames, GetChannelCount(), bufferOffset, nullptr, output, outputFrames, outputChannels,
                      outputOffset, n);
}

// Instantiates the import and export templates for one sample type, so that their definitions can
// stay in a source file and still link elsewhere. A new template of this kind needs an entry here
// before other sources can use it.
#define TESSARY_INSTANTIATE_CONVERSIONS(T)                                                                        \
    template void ImportInterleavedCore<T> (const T*, std::size_t, std::size_t, std::size_t,                       \
                                            const std::vector<std::size_t>*, AudioBuffer*, std::size_t, std::size_t, \
                                            std::size_t, std::size_t) noexcept;                                    \
    template void ImportPlanarCore<T> (const T* const*, std::size_t, std::size_t, std::size_t,                     \
                                       const std::vector<std::size_t>*, AudioBuffer*, std::size_t, std::size_t,    \
                                       std::size_t, std::size_t) noexcept;                                         \
    template void ImportInterleaved<T> (const T*, std::size_t, std::size_t, AudioBuffer*) noexcept;               \
    template void ImportPlanar<T> (const T* const*, std::size_t, std::size_t, AudioBuffer*) noexcept;             \
    template void ImportInterleavedRemapped<T> (const T*, std::size_t, std::size_t, const std::vector<std::size_t>&, \
                                                AudioBuffer*) noexcept;                                            \
    template void ImportPlanarRemapped<T> (const T* const*, std::size_t, std::size_t,                              \
                                           const std::vector<std::size_t>&, AudioBuffer*) noexcept;                \
    template void ImportInterleavedAt<T> (const T*, std::size_t, std::size_t, std::size_t, std::size_t, std::size_t, \
                                          AudioBuffer*) noexcept;                                                  \
    template void ImportPlanarAt<T> (const T* const*, std::size_t, std::size_t, std::size_t, std::size_t,          \
                                     std::size_t, AudioBuffer*) noexcept;                                          \
    template void ImportInterleavedVector<T> (const std::vector<T>&, std::size_t, AudioBuffer*) noexcept;         \
    template void AudioBuffer::ExportInterleavedCore<T> (std::size_t, std::size_t, std::size_t, T*, std::size_t,   \
                                                         std::size_t, std::size_t, std::size_t) const noexcept;    \
    template void AudioBuffer::ExportPlanarCore<T> (std::size_t, std::size_t, std::size_t,                         \
                                                    const std::vector<std::size_t>*, T* const*, std::size_t,       \
                                                    std::size_t, std::size_t, std::size_t) const noexcept;         \
    template void AudioBuffer::ExportInterleaved<T> (T*, std::size_t, std::size_t) const noexcept;                 \
    template void AudioBuffer::ExportPlanar<T> (T* const*, std::size_t, std::size_t) const noexcept;               \
    template void AudioBuffer::ExportInterleavedAt<T> (std::size_t, T*, std::size_t, std::size_t, std::size_t,     \
                                                       std::size_t) const noexcept;                                \
    template void AudioBuffer::ExportPlanarAt<T> (std::size_t, T* const*, std::size_t, std::size_t, std::size_t,   \
                                                  std::size_t) const noexcept;

// A further sample type would also need a ToFloat overload, ConvertRow specialisations in both
// directions and its own case wherever the code branches on float.
TESSARY_INSTANTIATE_CONVERSIONS (float)
TESSARY_INSTANTIATE_CONVERSIONS (std::int16_t)
} // namespace spatial
