/*
 * Checks the size helpers, the inverse square root estimate and the sample kernels against values
 * worked out by hand or in double precision. The two-input kernels share one table: KernelCases
 * adapts them to a common signature and pairs them with a reference formula, and
 * ExpectMatchesReference compares the results. The kernel tests run lengths 0 to 19 from start
 * offsets 0 to 3, which reaches whole blocks, leftover samples and misaligned pointers. Random
 * data is seeded from the combination under test, so a failure repeats with the same numbers.
 */
#include "renderer/buffers/SampleKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
using spatial::NextPowerOfTwo;
using spatial::PaddedElementCount;
using spatial::RoundUpToMultiple;

TEST (SizeHelpers, NextPowerOfTwoWorksOnThirtyTwoBits)
{
    // Zero stays zero and a power of two maps to itself; other values go up, as 5 does to 8.
    const struct { std::size_t n, expected; } cases[] = {
        { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 4 }, { 4, 4 }, { 5, 8 }, { 1025, 2048 }, { 65536, 65536 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (NextPowerOfTwo (c.n), c.expected) << "n = " << c.n;
}

TEST (SizeHelpers, RoundUpToMultipleGivesAtLeastOneBlock)
{
    // A value of 0 still takes one whole block, so 0 with multiple 256 gives 256.
    // PaddedElementCount differs here: it keeps 0 at 0.
    const struct { std::size_t value, multiple, expected; } cases[] = {
        { 0, 256, 256 }, { 256, 256, 256 }, { 257, 256, 512 }, { 100, 64, 128 }, { 1, 1, 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (RoundUpToMultiple (c.value, c.multiple), c.expected) << c.value << " to " << c.multiple;
}

TEST (SizeHelpers, PaddedElementCountPadsToTheAlignment)
{
    // 17 elements of 4 bytes take 68 bytes, which round up to 128 bytes, or 32 elements.
    EXPECT_EQ (PaddedElementCount (17, 4, 64), 32u);
    EXPECT_EQ (PaddedElementCount (16, 4, 64), 16u);
    EXPECT_EQ (PaddedElementCount (0, 4, 64), 0u);
    // 400 bytes round up to 448, the seventh multiple of 64, which is 112 elements.
    EXPECT_EQ (PaddedElementCount (100, 4, 64), 112u);
    EXPECT_EQ (spatial::GetSimdBlockCount (7), 1u);
    EXPECT_EQ (spatial::GetSimdRemainder (7), 3u);
}

TEST (FastInverseSqrt, GivesTheKnownValuesOfOneNewtonStep)
{
    // The exact answer is 0.5. These two checks pin the estimate itself, about 0.17 % low, so even
    // a more accurate implementation would fail them.
    EXPECT_FLOAT_EQ (spatial::FastInverseSqrt (4.0f), 0.49915358f);
    EXPECT_FLOAT_EQ (spatial::FastInverseSqrt (1.0f), 0.99830717f);
    // Zero gives a large finite number instead of infinity.
    EXPECT_NEAR (spatial::FastInverseSqrt (0.0f), 1.98e19f, 0.01e19f);
    // Multiplying by the true root gives 1 for any size of x, which makes 2e-3 a relative
    // tolerance.
    for (float x : { 0.001f, 0.5f, 2.0f, 1000.0f, 123456.0f })
        EXPECT_NEAR (spatial::FastInverseSqrt (x) * std::sqrt (static_cast<double> (x)), 1.0, 2e-3) << x;
}

/** Arrays with room for every float offset 0..3 (each 16-byte misalignment) inside 16-byte-aligned storage. */
struct Arena
{
    // The longest run, 19 floats from offset 3, ends before index 22, so at least ten floats
    // behind it can reveal a stray write.
    alignas (16) float a[32];
    alignas (16) float b[32];
    alignas (16) float out[32];

    explicit Arena (unsigned seed)
    {
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> value (-4.0f, 4.0f);
        for (int i = 0; i < 32; ++i)
        {
            a[i] = value (random);
            b[i] = value (random);
            // The output is filled too, because the accumulating kernels read it and because the
            // bounds check needs known values around the written range.
            out[i] = value (random);
        }
    }
};

using BinaryKernel = std::function<void (std::size_t, const float*, const float*, float*)>;
using Reference = std::function<double (double a, double b, double out)>;

struct KernelCase
{
    std::string name;
    BinaryKernel kernel;
    // The third argument is the value the output held before the call; only the accumulating
    // kernels use it.
    Reference reference;
    bool exact; // a single rounding of the exact result
};

std::vector<KernelCase> KernelCases()
{
    // The order of operands matters for SubtractSamples, which gives the second input minus the
    // first. The scaling kernels take no second input, so their lambdas drop it. Their references
    // widen the float constants 0.37f and -1.75f, since the double literal 0.37 would be a
    // different number from the one the kernel multiplies by.
    return {
        { "AddSamples", spatial::AddSamples, [] (double a, double b, double) { return a + b; }, true },
        { "SubtractSamples", spatial::SubtractSamples, [] (double a, double b, double) { return b - a; }, true },
        { "MultiplySamples", spatial::MultiplySamples, [] (double a, double b, double) { return a * b; }, true },
        { "ScaleSamples",
          [] (std::size_t n, const float* a, const float*, float* out) { spatial::ScaleSamples (n, 0.37f, a, out); },
          [] (double a, double, double) { return static_cast<double> (0.37f) * a; }, true },
        { "ScaleAccumulate",
          [] (std::size_t n, const float* a, const float*, float* out) { spatial::ScaleAccumulate (n, -1.75f, a, out); },
          [] (double a, double, double out) { return out + static_cast<double> (-1.75f) * a; }, false },
        { "MultiplyAccumulate", spatial::MultiplyAccumulate,
          [] (double a, double b, double out) { return out + a * b; }, false },
    };
}

void ExpectMatchesReference (const KernelCase& c, const float* a, const float* b, const float* before,
                             const float* after, std::size_t n, const std::string& where)
{
    for (std::size_t i = 0; i < n; ++i)
    {
        // The old output is passed separately because the kernel has already overwritten it.
        const double expected = c.reference (a[i], b[i], before[i]);
        if (c.exact)
        {
            // A float product is exact in double, and a float sum taken in double and then rounded
            // to float equals the directly rounded sum, so equality can be demanded.
            ASSERT_EQ (after[i], static_cast<float> (expected)) << where << " i = " << i;
        }
        else
        {
            // Product and sum may be rounded once or twice here. The added 8 keeps the tolerance
            // at 8e-6 or more when the terms cancel to nearly zero.
            ASSERT_NEAR (after[i], expected, 1e-6 * (std::abs (expected) + 8.0)) << where << " i = " << i;
        }
    }
}

TEST (SampleKernels, AgreeWithDoubleReferenceForEveryLengthAndMisalignment)
{
    for (const auto& c : KernelCases())
        for (std::size_t n = 0; n < 20; ++n)
            for (int offsetA = 0; offsetA < 4; ++offsetA)
                for (int offsetB = 0; offsetB < 4; ++offsetB)
                    for (int offsetOut = 0; offsetOut < 4; ++offsetOut)
                    {
                        // Each offset is below 4 and gets its own base-4 digit, so no two
                        // combinations of length and offsets share a seed.
                        Arena arena (static_cast<unsigned> (n * 64 + offsetA * 16 + offsetB * 4 + offsetOut));
                        const float* a = arena.a + offsetA;
                        const float* b = arena.b + offsetB;
                        float* out = arena.out + offsetOut;
                        float before[32];
                        std::copy (arena.out, arena.out + 32, before);

                        c.kernel (n, a, b, out);

                        const auto where = c.name + " n=" + std::to_string (n) + " offsets " + std::to_string (offsetA)
                                           + std::to_string (offsetB) + std::to_string (offsetOut);
                        ExpectMatchesReference (c, a, b, before + offsetOut, out, n, where);
                        // Looks at the whole array, on both sides of the n samples, to catch a
                        // kernel that rounds its length up or starts at an aligned address before
                        // the pointer.
                        for (int i = 0; i < 32; ++i)
                        {
                            if (i < offsetOut || i >= offsetOut + static_cast<int> (n))
                            {
                                ASSERT_EQ (arena.out[i], before[i]) << where << " wrote outside at " << i;
                            }
                        }
                    }
}

TEST (SampleKernels, WorkInPlaceOnTheirFirstInput)
{
    for (const auto& c : KernelCases())
        for (std::size_t n = 0; n < 20; ++n)
            for (int offset = 0; offset < 4; ++offset)
            {
                Arena arena (static_cast<unsigned> (1000 + n * 4 + offset));
                float original[32];
                std::copy (arena.a, arena.a + 32, original);
                float* inOut = arena.a + offset;

                // The output is also the first input, so an accumulating kernel computes a + a *
                // b. That is why the saved original serves below as both the first input and the
                // earlier output.
                c.kernel (n, inOut, arena.b + offset, inOut);

                ExpectMatchesReference (c, original + offset, arena.b + offset, original + offset, inOut, n,
                                        c.name + " in place n=" + std::to_string (n));
            }
}

TEST (ComplexMagnitudes, ApproximateTheMagnitudeInBothPaths)
{
    for (std::size_t n = 0; n < 20; ++n)
        for (int offsetIn = 0; offsetIn < 4; ++offsetIn)
            for (int offsetOut = 0; offsetOut < 4; ++offsetOut)
            {
                // The furthest read is offset 3 plus 19 pairs, 41 floats in all, and the furthest
                // write ends at 22.
                alignas (16) float pairs[48];
                alignas (16) float out[24] = {};
                std::mt19937 random (static_cast<unsigned> (n * 16 + offsetIn * 4 + offsetOut));
                std::uniform_real_distribution<float> value (-100.0f, 100.0f);
                for (auto& p : pairs)
                    p = value (random);

                spatial::ComplexMagnitudes (n, pairs + offsetIn, out + offsetOut);

                for (std::size_t i = 0; i < n; ++i)
                {
                    const double re = pairs[offsetIn + 2 * i], im = pairs[offsetIn + 2 * i + 1];
                    const double expected = std::sqrt (re * re + im * im);
                    ASSERT_NEAR (out[offsetOut + i], expected, 2e-3 * expected) << "n=" << n << " i=" << i;
                }
            }
}

TEST (ComplexMagnitudes, SilentBinsAndTheQuotedTailValues)
{
    // Five pairs: the first four take the vector path, the fifth the scalar tail.
    const float pairs[10] = { 0, 0, 3, 4, 0, 0, 0, 0, 3, 4 };
    float out[5];
    spatial::ComplexMagnitudes (5, pairs, out);
    EXPECT_EQ (out[0], 0.0f);
    // The same pair (3, 4) is held to a tighter bound here than its copy in the tail, whose value
    // is off by about 0.16 %.
    EXPECT_NEAR (out[1], 5.0f, 5.0f / 2048.0f);
    EXPECT_FLOAT_EQ (out[4], 5.0077682f);

    // A single pair goes through the scalar tail, where silence comes out tiny but not zero:
    // 5.05e-20 is the reciprocal of the 1.98e19 that FastInverseSqrt gives for 0.
    const float silent[2] = { 0, 0 };
    spatial::ComplexMagnitudes (1, silent, out);
    EXPECT_NEAR (out[0], 5.05e-20f, 0.01e-20f);
}

TEST (ComplexFromMagnitudePhase, MultipliesEachBinByItsCosineAndSine)
{
    const float magnitudes[3] = { 2.0f, -1.0f, 0.5f };
    const float cosines[3] = { 1.0f, 0.5f, 0.0f };
    const float sines[3] = { 0.0f, 0.25f, -1.0f };
    // The count of 6 passed below is in output floats, which makes three bins. The seventh float
    // must keep its 9.
    float out[7] = { 9, 9, 9, 9, 9, 9, 9 };
    spatial::ComplexFromMagnitudePhase (6, magnitudes, cosines, sines, out);
    // The second bin is -1 * 0.5 and -1 * 0.25: a negative magnitude flips both parts.
    const float expected[7] = { 2.0f, 0.0f, -0.5f, -0.25f, 0.0f, -0.5f, 9.0f };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (out[i], expected[i]) << i;
}
} // namespace
