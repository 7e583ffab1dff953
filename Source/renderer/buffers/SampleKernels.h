#pragma once

#include <cstddef>
#include <cstdint>

namespace spatial
{
/** Size helpers and the vector sample kernels that every DSP block uses.

    Kernels work on n floats; pointers need no particular alignment (16-byte-aligned ones take the faster
    aligned loads) and an output may be the same array as an input. They never allocate and check nothing:
    every array holds at least n floats. Any thread; no shared state. */

/** Smallest power of two not below n, computed on the low 32 bits (0 gives 0). */
std::size_t NextPowerOfTwo (std::size_t n) noexcept;

/** value rounded up to a multiple of `multiple`; a value of 0 gives `multiple` (one block is the least). */
std::size_t RoundUpToMultiple (std::size_t value, std::size_t multiple) noexcept;

/** Elements of `elementSize` bytes needed to cover `count` elements padded to `alignment` bytes. */
std::size_t PaddedElementCount (std::size_t count, std::size_t elementSize, std::size_t alignment) noexcept;

/** Whole blocks of four floats in n, and the floats left over. */
constexpr std::size_t GetSimdBlockCount (std::size_t n) noexcept { return n >> 2; }
constexpr std::size_t GetSimdRemainder (std::size_t n) noexcept { return n & 3; }

/** True when the address is a multiple of 16 bytes, the condition for the kernels' aligned loads. */
inline bool IsPointerAligned16 (const void* address) noexcept
{
    return (reinterpret_cast<std::uintptr_t> (address) & 15u) == 0;
}
inline bool IsSimdAligned (const void* address) noexcept { return IsPointerAligned16 (address); }

/** out[i] = a[i] + b[i]. */
void AddSamples (std::size_t n, const float* a, const float* b, float* out) noexcept;
/** out[i] = minuend[i] - subtrahend[i]; note the subtrahend comes first. */
void SubtractSamples (std::size_t n, const float* subtrahend, const float* minuend, float* out) noexcept;
/** out[i] = a[i] * b[i]. */
void MultiplySamples (std::size_t n, const float* a, const float* b, float* out) noexcept;
/** out[i] = gain * input[i]. */
void ScaleSamples (std::size_t n, float gain, const float* input, float* out) noexcept;
/** accumulator[i] += gain * input[i]. */
void ScaleAccumulate (std::size_t n, float gain, const float* input, float* accumulator) noexcept;
/** accumulator[i] += a[i] * b[i]. */
void MultiplyAccumulate (std::size_t n, const float* a, const float* b, float* accumulator) noexcept;
/** samples[i] = 0 where samples[i] is NaN or infinite. */
void ZeroNonFinite (std::size_t n, float* samples) noexcept;
/** True when none of the n samples is NaN or infinite. */
bool AllFinite (std::size_t n, const float* samples) noexcept;

/** out[i] = approximate magnitude of the interleaved pair (re, im) i, for n pairs. Whole blocks of four
    pairs use the processor's reciprocal-square-root estimate (about 12 bits); the rest 1 / FastInverseSqrt.
    Neither path is the exactly rounded square root. */
void ComplexMagnitudes (std::size_t n, const float* interleavedPairs, float* out) noexcept;

/** For even j < n (n counts output floats, two per bin), k = j / 2:
    out[j] = magnitudes[k] * cosines[k], out[j + 1] = magnitudes[k] * sines[k]. */
void ComplexFromMagnitudePhase (std::size_t n, const float* magnitudes, const float* cosines, const float* sines,
                                float* out) noexcept;

/** The classic bit-trick inverse square root with one Newton step (4 gives 0.49915358). */
float FastInverseSqrt (float x) noexcept;
} // namespace spatial
