#pragma once

#include "renderer/buffers/AudioBuffer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace spatial
{
/** Conversion between host audio (interleaved or planar; float or 16-bit integer) and AudioBuffer.

    Imports fill an AudioBuffer (the exports are members of AudioBuffer). Frames of the target outside the
    written range keep their values; enabled flags are not touched. No allocation, nothing checked: pointers
    are valid, maps hold an entry per written channel naming a valid source channel, and offsets plus n stay
    within both sides. Any thread that owns the buffer. */

/** x * 3.0518509e-05f, the float nearest 1/32767: 32767 gives 1.0, -32768 gives -1.0000305. */
inline float Int16SampleToFloat (std::int16_t x) noexcept
{
    return static_cast<float> (x) * 3.0518509e-05f;
}

/** x * 32767 clamped to [-32767, 32767] and truncated toward zero. NaN gives 0 (silence, not a
    full-scale click). */
inline std::int16_t FloatSampleToInt16 (float x) noexcept
{
    float v = x * 32767.0f;
    if (std::isnan (v))
        return 0;
    v = v < -32767.0f ? -32767.0f : v;
    v = v > 32767.0f ? 32767.0f : v;
    return static_cast<std::int16_t> (v);
}

inline float FloatSampleCopy (float x) noexcept { return x; }

void Int16ToFloat (std::size_t n, const std::int16_t* input, float* output) noexcept;
void FloatToInt16 (std::size_t n, const float* input, std::int16_t* output) noexcept;

/** Converts n samples from In to Out (float->float is a plain copy). */
template <typename In, typename Out>
void ConvertRow (std::size_t n, const In* input, Out* output) noexcept;
template <>
void ConvertRow<std::int16_t, float> (std::size_t n, const std::int16_t* input, float* output) noexcept;
template <>
void ConvertRow<float, float> (std::size_t n, const float* input, float* output) noexcept;
template <>
void ConvertRow<float, std::int16_t> (std::size_t n, const float* input, std::int16_t* output) noexcept;

/** Pair i of the interleaved run goes to left[i] and right[i]. */
void DeinterleaveStereoInt16 (std::size_t n, const std::int16_t* interleaved, float* left, float* right) noexcept;
void DeinterleaveStereoFloat (std::size_t n, const float* interleaved, float* left, float* right) noexcept;
/** left[i] and right[i] become pair i of the interleaved output. */
void InterleaveStereoInt16 (std::size_t n, const float* left, const float* right, std::int16_t* interleaved) noexcept;
void InterleaveStereoFloat (std::size_t n, const float* left, const float* right, float* interleaved) noexcept;

/** Core import: for each target channel k, n frames of source channel map[k] (or k without a map), from
    sourceOffset, into target channel k from targetOffset. sourceFrames/targetFrames are informative. */
template <typename T>
void ImportInterleavedCore (const T* source, std::size_t sourceFrames, std::size_t sourceChannels,
                            std::size_t sourceOffset, const std::vector<std::size_t>* channelMap, AudioBuffer* target,
                            std::size_t targetFrames, std::size_t targetChannels, std::size_t targetOffset,
                            std::size_t n) noexcept;
template <typename T>
void ImportPlanarCore (const T* const* source, std::size_t sourceFrames, std::size_t sourceChannels,
                       std::size_t sourceOffset, const std::vector<std::size_t>* channelMap, AudioBuffer* target,
                       std::size_t targetFrames, std::size_t targetChannels, std::size_t targetOffset,
                       std::size_t n) noexcept;

/** min(frames, buffer frames) frames into every channel of the buffer, from host channel k. */
template <typename T>
void ImportInterleaved (const T* samples, std::size_t frames, std::size_t channels, AudioBuffer* buffer) noexcept;
template <typename T>
void ImportPlanar (const T* const* channelPointers, std::size_t frames, std::size_t channels,
                   AudioBuffer* buffer) noexcept;

/** As above, buffer channel k reading host channel channelMap[k] (e.g. {0, 0} spreads a mono source). */
template <typename T>
void ImportInterleavedRemapped (const T* samples, std::size_t frames, std::size_t channels,
                                const std::vector<std::size_t>& channelMap, AudioBuffer* buffer) noexcept;
template <typename T>
void ImportPlanarRemapped (const T* const* channelPointers, std::size_t frames, std::size_t channels,
                           const std::vector<std::size_t>& channelMap, AudioBuffer* buffer) noexcept;

/** n frames from host frame sourceOffset into the buffer from frame targetOffset. */
template <typename T>
void ImportInterleavedAt (const T* samples, std::size_t frames, std::size_t channels, std::size_t sourceOffset,
                          std::size_t targetOffset, std::size_t n, AudioBuffer* buffer) noexcept;
template <typename T>
void ImportPlanarAt (const T* const* channelPointers, std::size_t frames, std::size_t channels,
                     std::size_t sourceOffset, std::size_t targetOffset, std::size_t n, AudioBuffer* buffer) noexcept;

/** The vector read as interleaved frames of `channels` (not 0) channels: min(size / channels, buffer
    frames) frames. */
template <typename T>
void ImportInterleavedVector (const std::vector<T>& samples, std::size_t channels, AudioBuffer* buffer) noexcept;
} // namespace spatial
