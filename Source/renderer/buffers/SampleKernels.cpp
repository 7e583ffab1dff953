/*
 * Element-by-element arithmetic on float arrays, together with the size arithmetic for buffers and
 * a fast inverse square root. Where SSE2 is available, the add, subtract, multiply, scale and
 * magnitude routines hand RunKernel two lambdas, one for blocks of four floats and one for the
 * leftover samples; elsewhere plain loops do the same work. Alignment is tested once per call and
 * passed down as template arguments, so the inner loops carry no branch for it. Nothing is kept
 * between calls, so they may come in any order.
 */
#include "renderer/buffers/SampleKernels.h"

#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace spatial
{
std::size_t NextPowerOfTwo (std::size_t n) noexcept
{
    // Taking 1 off first keeps exact powers unchanged: 8 becomes 7, binary 111, and ends as 8
    // again. The shifts then copy the top set bit into every lower place, so 5 goes 4, 7, 8.
    auto v = static_cast<std::uint32_t> (n - 1);
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    // The addition wraps in 32 bits, so an n of 0, or one above 2^31 that still fits 32 bits,
    // comes out as 0.
    return static_cast<std::uint32_t> (v + 1u);
}

std::size_t RoundUpToMultiple (std::size_t value, std::size_t multiple) noexcept
{
    // multiple must not be 0, since it is the divisor here.
    const auto remainder = value % multiple;
    if (remainder != 0)
        return value + multiple - remainder;
    // With no remainder, value is either 0 or at least one multiple, so this choice only alters 0.
    return value > multiple ? value : multiple;
}

std::size_t PaddedElementCount (std::size_t count, std::size_t elementSize, std::size_t alignment) noexcept
{
    // Five 4-byte elements at alignment 16 make 20 bytes, remainder 4, padding 12, so 32 bytes or
    // 8 elements. The final division truncates; it is exact when alignment is a multiple of
    // elementSize.
    const auto bytes = count * elementSize;
    const auto remainder = bytes % alignment;
    const auto padding = remainder == 0 ? 0 : alignment - remainder;
    return (bytes + padding) / elementSize;
}

float FastInverseSqrt (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    // Shifting the float's bits right halves its exponent and the subtraction negates it, which
    // gives a first guess at x to the power -1/2. For x = 4 the guess is about 0.4831.
    bits = 0x5F3759DFu - (bits >> 1);
    float y;
    std::memcpy (&y, &bits, sizeof y);
    // One Newton step, y * (1.5 - 0.5 * x * y * y), takes that 0.4831 to about 0.4992.
    float t = (x * 0.5f) * y;
    t = t * y;
    return y * (1.5f - t);
}

namespace
{
#if defined(__SSE2__)
// Aligned may be true only for addresses that are multiples of 16 bytes; the aligned instruction
// faults on others.
template <bool Aligned>
inline __m128 Load (const float* p) noexcept
{
    if constexpr (Aligned)
        return _mm_load_ps (p);
    else
        return _mm_loadu_ps (p);
}

template <bool Aligned>
inline void Store (float* p, __m128 v) noexcept
{
    if constexpr (Aligned)
        _mm_store_ps (p, v);
    else
        _mm_storeu_ps (p, v);
}

/** Runs `vector` over the whole blocks of four and `scalar` over the tail, choosing aligned loads for the
    inputs (all of them together) and the output separately, as the pointers allow. */
template <typename Vector, typename Scalar>
inline void RunKernel (std::size_t n, bool inputsAligned, bool outputAligned, Vector&& vector, Scalar&& scalar)
{
    // Each step moves four floats, 16 bytes, so a pointer aligned at the start stays aligned for
    // every block. With n = 10 the vector lambda gets offsets 0 and 4, and the scalar one gets 8
    // and 9.
    const auto blocks = GetSimdBlockCount (n);
    if (inputsAligned && outputAligned)
        for (std::size_t b = 0; b < blocks; ++b) vector.template operator()<true, true> (b * 4);
    else if (inputsAligned)
        for (std::size_t b = 0; b < blocks; ++b) vector.template operator()<true, false> (b * 4);
    else if (outputAligned)
        for (std::size_t b = 0; b < blocks; ++b) vector.template operator()<false, true> (b * 4);
    else
        for (std::size_t b = 0; b < blocks; ++b) vector.template operator()<false, false> (b * 4);

    for (std::size_t i = blocks * 4; i < n; ++i)
        scalar (i);
}

// The caller must have n, a, b and out in scope under exactly these names. vectorExpression may
// use va, vb, i and OutAligned; scalarExpression is evaluated per leftover sample i.
#define TESSARY_BINARY_KERNEL(vectorExpression, scalarExpression)                                             \
    RunKernel (                                                                                                \
        n, IsSimdAligned (a) && IsSimdAligned (b), IsSimdAligned (out),                                        \
        [&]<bool InAligned, bool OutAligned> (std::size_t i) {                                                 \
            const __m128 va = Load<InAligned> (a + i);                                                         \
            const __m128 vb = Load<InAligned> (b + i);                                                         \
            Store<OutAligned> (out + i, vectorExpression);                                                     \
        },                                                                                                     \
        [&] (std::size_t i) { out[i] = scalarExpression; })
#endif
} // namespace

void AddSamples (std::size_t n, const float* a, const float* b, float* out) noexcept
{
#if defined(__SSE2__)
    TESSARY_BINARY_KERNEL (_mm_add_ps (va, vb), a[i] + b[i]);
#else
    for (std::size_t i = 0; i < n; ++i) out[i] = a[i] + b[i];
#endif
}

void SubtractSamples (std::size_t n, const float* subtrahend, const float* minuend, float* out) noexcept
{
    // The aliases supply the names the macro expects; a is what gets taken away, hence vb - va
    // below.
    const float* a = subtrahend;
    const float* b = minuend;
#if defined(__SSE2__)
    TESSARY_BINARY_KERNEL (_mm_sub_ps (vb, va), b[i] - a[i]);
#else
    for (std::size_t i = 0; i < n; ++i) out[i] = b[i] - a[i];
#endif
}

void MultiplySamples (std::size_t n, const float* a, const float* b, float* out) noexcept
{
#if defined(__SSE2__)
    TESSARY_BINARY_KERNEL (_mm_mul_ps (va, vb), a[i] * b[i]);
#else
    for (std::size_t i = 0; i < n; ++i) out[i] = a[i] * b[i];
#endif
}

void MultiplyAccumulate (std::size_t n, const float* a, const float* b, float* accumulator) noexcept
{
    float* out = accumulator;
#if defined(__SSE2__)
    // The old accumulator values are loaded with OutAligned, because they come from the output
    // pointer, whose alignment is tested apart from that of a and b.
    TESSARY_BINARY_KERNEL (_mm_add_ps (Load<OutAligned> (out + i), _mm_mul_ps (va, vb)), out[i] + a[i] * b[i]);
#else
    for (std::size_t i = 0; i < n; ++i) out[i] += a[i] * b[i];
#endif
}

namespace
{
/** out[i] = gain * input[i], or out[i] += gain * input[i] when Accumulate. */
template <bool Accumulate>
void Scale (std::size_t n, float gain, const float* input, float* out) noexcept
{
#if defined(__SSE2__)
    const __m128 g = _mm_set1_ps (gain);
    RunKernel (
        n, IsSimdAligned (input), IsSimdAligned (out),
        [&]<bool InAligned, bool OutAligned> (std::size_t i) {
            __m128 result = _mm_mul_ps (g, Load<InAligned> (input + i));
            // Decided at compile time, so the plain scaling version never reads out, which may
            // then hold uninitialised values.
            if constexpr (Accumulate)
                result = _mm_add_ps (Load<OutAligned> (out + i), result);
            Store<OutAligned> (out + i, result);
        },
        [&] (std::size_t i) { out[i] = Accumulate ? out[i] + gain * input[i] : gain * input[i]; });
#else
    for (std::size_t i = 0; i < n; ++i)
        out[i] = Accumulate ? out[i] + gain * input[i] : gain * input[i];
#endif
}
} // namespace

void ScaleSamples (std::size_t n, float gain, const float* input, float* out) noexcept
{
    Scale<false> (n, gain, input, out);
}

void ScaleAccumulate (std::size_t n, float gain, const float* input, float* accumulator) noexcept
{
    Scale<true> (n, gain, input, accumulator);
}

void ZeroNonFinite (std::size_t n, float* samples) noexcept
{
    for (std::size_t i = 0; i < n; ++i)
        if (! std::isfinite (samples[i]))
            samples[i] = 0.0f;
}

bool AllFinite (std::size_t n, const float* samples) noexcept
{
    // Stops at the first bad sample; an empty run counts as finite.
    for (std::size_t i = 0; i < n; ++i)
        if (! std::isfinite (samples[i]))
            return false;
    return true;
}

void ComplexMagnitudes (std::size_t n, const float* interleavedPairs, float* out) noexcept
{
    // Handles one pair and serves both as the tail after the vector blocks and as the whole loop
    // without SSE2.
    const auto scalar = [&] (std::size_t i) {
        const float re = interleavedPairs[2 * i];
        const float im = interleavedPairs[2 * i + 1];
        out[i] = 1.0f / FastInverseSqrt (re * re + im * im);
    };
#if defined(__SSE2__)
    RunKernel (
        n, IsSimdAligned (interleavedPairs), IsSimdAligned (out),
        [&]<bool InAligned, bool OutAligned> (std::size_t i) {
            // Four pairs fill eight floats, so the input advances twice as fast as out and must
            // hold 2 * n floats. Both loads keep the alignment of interleavedPairs, being whole
            // multiples of 16 bytes away from it.
            const __m128 first = Load<InAligned> (interleavedPairs + 2 * i);
            const __m128 second = Load<InAligned> (interleavedPairs + 2 * i + 4);
            const __m128 firstSquares = _mm_mul_ps (first, first);
            const __m128 secondSquares = _mm_mul_ps (second, second);
            // Picks elements 0 and 2 of each register, the squared real parts of pairs i to i + 3
            // in order; the next shuffle takes elements 1 and 3, the squared imaginary parts.
            const __m128 reals = _mm_shuffle_ps (firstSquares, secondSquares, _MM_SHUFFLE (2, 0, 2, 0));
            const __m128 imaginaries = _mm_shuffle_ps (firstSquares, secondSquares, _MM_SHUFFLE (3, 1, 3, 1));
            // rsqrt(0) is infinity and rcp(infinity) is 0, so silent bins stay exactly 0.
            Store<OutAligned> (out + i, _mm_rcp_ps (_mm_rsqrt_ps (_mm_add_ps (reals, imaginaries))));
        },
        scalar);
#else
    for (std::size_t i = 0; i < n; ++i) scalar (i);
#endif
}

void ComplexFromMagnitudePhase (std::size_t n, const float* magnitudes, const float* cosines, const float* sines,
                                float* out) noexcept
{
    for (std::size_t j = 0; j < n; j += 2)
    {
        const auto k = j / 2;
        out[j] = magnitudes[k] * cosines[k];
        // An odd n ends on a real part with no imaginary partner: n = 5 writes out[0] to out[4]
        // and reads bins 0 to 2.
        if (j + 1 < n)
            out[j + 1] = magnitudes[k] * sines[k];
    }
}
} // namespace spatial
