/*
 * Runs stereo blocks through the headphone and preset equaliser stages and compares the results
 * with direct convolution, with the untouched input or with a second stage. A kernel is made on an
 * FFT engine and handed to the stage together with that engine through SetFilter; after that
 * Process filters block after block in place, as interleaved or planar, float or 16-bit samples.
 * Without a filter Process writes silence and returns false, so SetFilter comes first. The stage
 * carries the tail of earlier blocks into the next one, which is why many tests run two or more
 * blocks and give each layout or comparison its own stage.
 */
#include "renderer/output/EqStage.h"

#include "TessaryHpeq/HeadsetList.h"
#include "renderer/output/HpeqKernel.h"
#include "TessaryPresetEq/PresetEqIrTable.h"
#include "renderer/output/PresetEqKernel.h"

#include "AllocationCounter.h"
#include "EqReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

namespace spatial
{
namespace
{
using test::DirectConvolution;
using test::RandomSignal;

// Engine, stage and kernel are all built for this block length; SetFilter refuses a length other
// than the stage's own.
constexpr std::size_t kFrames = 256;

// A stereo block in the four host layouts, made from one planar pair of channels.
struct HostBlock
{
    // Both channels must have the same length: Interleaved indexes `right` by the size of `left`.
    std::vector<float> left, right;

    std::vector<float> Interleaved() const
    {
        std::vector<float> samples;
        for (std::size_t n = 0; n < left.size(); ++n)
        {
            samples.push_back (left[n]);
            samples.push_back (right[n]);
        }
        return samples;
    }

    // Rounds to the nearest step, with 1.0 giving 32767 and -1.0 giving -32767. The input has to
    // stay within full scale, since 1.1 would give 36044, which does not fit in 16 bits.
    static std::int16_t ToInt16 (float x) { return static_cast<std::int16_t> (std::lround (x * 32767.0f)); }
};

// The stage is handed a pointer to the engine. Declared after it, the stage is destroyed first and
// never outlives what it points to.
template <typename Stage>
struct Fixture
{
    FftEngine engine { kFrames };
    Stage stage { kFrames };
};

TEST (EqStage, WithoutProcessorEveryLayoutWritesSilenceAndReportsFalse)
{
    HpeqStage stage (kFrames);
    // Filled with a level that is not zero, so the zeros found afterwards must have been written
    // by the stage and are not left over from the input.
    std::vector<float> interleaved (2 * kFrames, 0.5f);
    EXPECT_FALSE (stage.Process (interleaved.data(), interleaved.data(), kFrames));
    for (float s : interleaved)
        ASSERT_EQ (s, 0.0f);

    std::vector<std::int16_t> interleaved16 (2 * kFrames, 1000);
    EXPECT_FALSE (stage.Process (interleaved16.data(), interleaved16.data(), kFrames));
    for (std::int16_t s : interleaved16)
        ASSERT_EQ (s, 0);

    std::vector<float> left (kFrames, 0.25f), right (kFrames, -0.25f);
    // Planar calls take an array of two channel pointers. Passing the same array as input and
    // output makes the call work in place.
    float* planar[] = { left.data(), right.data() };
    EXPECT_FALSE (stage.Process (planar, planar, kFrames));
    for (std::size_t n = 0; n < kFrames; ++n)
        ASSERT_TRUE (left[n] == 0.0f && right[n] == 0.0f);

    std::vector<std::int16_t> left16 (kFrames, 7), right16 (kFrames, -7);
    std::int16_t* planar16[] = { left16.data(), right16.data() };
    EXPECT_FALSE (stage.Process (planar16, planar16, kFrames));
    for (std::size_t n = 0; n < kFrames; ++n)
        ASSERT_TRUE (left16[n] == 0 && right16[n] == 0);
}

TEST (EqStage, UnitImpulseKernelPassesEveryLayoutUnchanged)
{
    Fixture<HpeqStage> f;
    // Headset id 0 has no response of its own: the unit impulse.
    ASSERT_TRUE (f.stage.SetFilter (kFrames, MakeHpeqKernel (0, kFrames, &f.engine), &f.engine));
    // Different noise in the two channels, so swapped or mixed channels would not pass as
    // unchanged.
    const HostBlock block { RandomSignal (kFrames, 1), RandomSignal (kFrames, 2) };

    std::vector<float> interleaved = block.Interleaved();
    // Process overwrites its input here, so the comparison needs a copy taken beforehand.
    const std::vector<float> original = interleaved;
    // One stage serves the three calls of this test in turn. That works only because a unit
    // impulse leaves no tail; with a longer response, each call would ring into the next.
    EXPECT_TRUE (f.stage.Process (interleaved.data(), interleaved.data(), kFrames));
    for (std::size_t n = 0; n < interleaved.size(); ++n)
        ASSERT_NEAR (interleaved[n], original[n], 1e-6) << n;

    std::vector<std::int16_t> samples16;
    for (float x : original)
        samples16.push_back (HostBlock::ToInt16 (x));
    const std::vector<std::int16_t> original16 = samples16;
    EXPECT_TRUE (f.stage.Process (samples16.data(), samples16.data(), kFrames));
    // One step of slack, because the output is truncated: a 1000 that comes back from the
    // transform as 999.99 is cut to 999.
    for (std::size_t n = 0; n < samples16.size(); ++n)
        ASSERT_LE (std::abs (samples16[n] - original16[n]), 1) << n;

    std::vector<float> left = block.left, right = block.right;
    float* planar[] = { left.data(), right.data() };
    EXPECT_TRUE (f.stage.Process (planar, planar, kFrames));
    for (std::size_t n = 0; n < kFrames; ++n)
    {
        ASSERT_NEAR (left[n], block.left[n], 1e-6);
        ASSERT_NEAR (right[n], block.right[n], 1e-6);
    }
}

TEST (EqStage, FourLayoutsGiveTheSameFilteredBlock)
{
    // Four stages on one kernel each, fed the same two blocks; compared with the direct convolution.
    const std::vector<float> response = GetPresetEqIr (3);
    // Two blocks rather than one, so the second also holds the first one's tail. A stage that lost
    // its history at the border would match the reference in block 0 and miss it in block 1.
    const HostBlock first { RandomSignal (kFrames, 3), RandomSignal (kFrames, 4) };
    const HostBlock second { RandomSignal (kFrames, 5), RandomSignal (kFrames, 6) };
    std::vector<float> left = first.left, right = first.right;
    left.insert (left.end(), second.left.begin(), second.left.end());
    right.insert (right.end(), second.right.begin(), second.right.end());
    // Half scale keeps the 16-bit path away from clamping.
    for (float& x : left)
        x *= 0.5f;
    for (float& x : right)
        x *= 0.5f;
    // The reference filters the 512 frames as one signal, after the halving, so it sees the same
    // input as the stages.
    const std::vector<double> expectedLeft = DirectConvolution (left, response);
    const std::vector<double> expectedRight = DirectConvolution (right, response);

    // A stage for each layout. With a shared one, the second call would find the history left by
    // the first and filter a different signal.
    std::array<Fixture<PresetEqStage>, 4> fixtures;
    for (auto& f : fixtures)
        ASSERT_TRUE (f.stage.SetFilter (kFrames, MakePresetEqKernel (3, kFrames, &f.engine), &f.engine));

    for (std::size_t block = 0; block < 2; ++block)
    {
        const std::size_t start = block * kFrames;
        std::vector<float> interleaved, l (left.begin() + start, left.begin() + start + kFrames),
            r (right.begin() + start, right.begin() + start + kFrames);
        std::vector<std::int16_t> interleaved16, l16, r16;
        for (std::size_t n = 0; n < kFrames; ++n)
        {
            interleaved.push_back (l[n]);
            interleaved.push_back (r[n]);
            // The 16-bit samples are made from the floats before any stage runs, since the planar
            // call writes its result over `l` and `r`.
            l16.push_back (HostBlock::ToInt16 (l[n]));
            r16.push_back (HostBlock::ToInt16 (r[n]));
            interleaved16.push_back (l16.back());
            interleaved16.push_back (r16.back());
        }
        float* planar[] = { l.data(), r.data() };
        std::int16_t* planar16[] = { l16.data(), r16.data() };
        ASSERT_TRUE (fixtures[0].stage.Process (interleaved.data(), interleaved.data(), kFrames));
        ASSERT_TRUE (fixtures[1].stage.Process (interleaved16.data(), interleaved16.data(), kFrames));
        ASSERT_TRUE (fixtures[2].stage.Process (planar, planar, kFrames));
        ASSERT_TRUE (fixtures[3].stage.Process (planar16, planar16, kFrames));
        for (std::size_t n = 0; n < kFrames; ++n)
        {
            // `start` moves the reference on to the current block: frame 10 of block 1 is frame
            // 266 of the whole signal.
            const double wantLeft = expectedLeft[start + n], wantRight = expectedRight[start + n];
            ASSERT_NEAR (interleaved[2 * n], wantLeft, 1e-5);
            ASSERT_NEAR (interleaved[2 * n + 1], wantRight, 1e-5);
            ASSERT_NEAR (l[n], wantLeft, 1e-5);
            ASSERT_NEAR (r[n], wantRight, 1e-5);
            // 16-bit: the input is rounded to a step and the output truncated; the response's gain stays below 2.
            ASSERT_NEAR (interleaved16[2 * n] / 32767.0, wantLeft, 3.0 / 32767.0);
            ASSERT_NEAR (interleaved16[2 * n + 1] / 32767.0, wantRight, 3.0 / 32767.0);
            // Exact, not near: both 16-bit layouts start from identical samples, so only the way
            // they are read and written differs.
            ASSERT_EQ (l16[n], interleaved16[2 * n]);
            ASSERT_EQ (r16[n], interleaved16[2 * n + 1]);
        }
    }
}

TEST (EqStage, SixteenBitResultsBeyondFullScaleAreClampedToPlusMinus32767)
{
    // "Bass Boost" raises 0 Hz by 3.2 dB: a steady near-full-scale level comes out beyond full scale.
    Fixture<PresetEqStage> f;
    // 3.2 dB is a factor of 10^(3.2 / 20) = 1.445, so a steady 30000 would settle near 43360, well
    // past 32767.
    ASSERT_TRUE (f.stage.SetFilter (kFrames, MakePresetEqKernel (1, kFrames, &f.engine), &f.engine));
    std::vector<std::int16_t> samples (2 * kFrames);
    // Four blocks let the filter settle on the steady level. Only the last block is checked, as
    // each round overwrites the samples.
    for (int block = 0; block < 4; ++block)
    {
        for (std::size_t n = 0; n < kFrames; ++n)
        {
            samples[2 * n] = 30000;
            // The lowest 16-bit value goes in, yet the output stops at -32767: the clamp is
            // symmetric and never yields -32768.
            samples[2 * n + 1] = -32768;
        }
        f.stage.Process (samples.data(), samples.data(), kFrames);
    }
    for (std::size_t n = 0; n < kFrames; ++n)
    {
        ASSERT_EQ (samples[2 * n], 32767);
        ASSERT_EQ (samples[2 * n + 1], -32767);
    }
}

TEST (EqStage, NewFilterStartsFromClearedState)
{
    Fixture<HpeqStage> f;
    ASSERT_TRUE (f.stage.SetFilter (kFrames, MakeHpeqKernel (25, kFrames, &f.engine), &f.engine));
    // Loud input fills the filter's history, so there is a tail that could leak into the next
    // filter.
    std::vector<float> loud (2 * kFrames, 0.9f);
    f.stage.Process (loud.data(), loud.data(), kFrames);

    // The old filter's tail would ring into this silent block; the new one has none.
    ASSERT_TRUE (f.stage.SetFilter (kFrames, MakeHpeqKernel (26, kFrames, &f.engine), &f.engine));
    std::vector<float> silence (2 * kFrames, 0.0f);
    EXPECT_TRUE (f.stage.Process (silence.data(), silence.data(), kFrames));
    // Exactly 0, since even a faint remainder of the old history would show up as a small value.
    for (float s : silence)
        ASSERT_EQ (s, 0.0f);
}

// A sample that is not finite, or a block loud enough to overflow the filter, would ring in its partitions for
// good: the block after it must be finite again and filtered as before.
TEST (EqStage, RecoversFromNonFiniteAndOverflowingBlocksWithinOneBlock)
{
    const auto inf = std::numeric_limits<float>::infinity();
    // The buffers are interleaved, so index 37 is the right channel at frame 18 and index 38 the
    // left channel at frame 19. A single bad sample in either channel has to be survived.
    const std::vector<std::pair<const char*, std::function<void (std::vector<float>&)>>> spoilers {
        { "+inf", [&] (std::vector<float>& b) { b[37] = inf; } },
        { "NaN", [] (std::vector<float>& b) { b[38] = std::numeric_limits<float>::quiet_NaN(); } },
        { "3e38 everywhere", [] (std::vector<float>& b) {
             // 3e38 is still finite, as float reaches about 3.4e38, but adding two such values
             // overflows. `i / 2` is the frame, so both channels flip sign together from one frame
             // to the next.
             for (std::size_t i = 0; i < b.size(); ++i)
                 b[i] = (i / 2) % 2 == 0 ? 3e38f : -3e38f;
         } },
    };
    const auto tone = RandomSignal (2 * kFrames * 4, 5);
    for (const auto& [name, spoil] : spoilers)
    {
        // The clean stage gets the same filter and the same tone but never the bad block, and so
        // shows what undisturbed filtering gives.
        Fixture<PresetEqStage> spoiled, clean;
        ASSERT_TRUE (spoiled.stage.SetFilter (kFrames, MakePresetEqKernel (2, kFrames, &spoiled.engine), &spoiled.engine));
        ASSERT_TRUE (clean.stage.SetFilter (kFrames, MakePresetEqKernel (2, kFrames, &clean.engine), &clean.engine));
        std::vector<float> bad (2 * kFrames, 0.25f);
        spoil (bad);
        spoiled.stage.Process (bad.data(), bad.data(), kFrames);

        // Finite output is required from the first block after the bad one, not just at the end.
        for (std::size_t block = 0; block < 4; ++block)
        {
            std::vector<float> a (tone.begin() + 2 * kFrames * block, tone.begin() + 2 * kFrames * (block + 1));
            auto b = a;
            spoiled.stage.Process (a.data(), a.data(), kFrames);
            clean.stage.Process (b.data(), b.data(), kFrames);
            ASSERT_TRUE (std::all_of (a.begin(), a.end(), [] (float s) { return std::isfinite (s); }))
                << name << ", block " << block;
            // The values are compared only in the last block. Earlier the two stages may differ,
            // because one has a block in its history that the other never had.
            if (block == 3)
            {
                EXPECT_NEAR (a[100], b[100], 1e-3f) << name << ": filtering as before once the spoiled tail is out";
            }
        }
    }
}

TEST (EqStage, HeadphoneKernelFiltersWithTheHeadsetResponse)
{
    for (int headsetId : { 1, 129, 152 })
    {
        Fixture<HpeqStage> f;
        ASSERT_TRUE (f.stage.SetFilter (kFrames, MakeHpeqKernel (headsetId, kFrames, &f.engine), &f.engine));
        // Two blocks of different noise per channel: the response is carried across the border,
        // and any leak from the right channel would disturb the left one compared below.
        std::vector<float> left = RandomSignal (2 * kFrames, 30), right = RandomSignal (2 * kFrames, 31);
        for (float& x : left)
            x *= 0.25f;
        for (float& x : right)
            x *= 0.25f;
        std::vector<float> outLeft (2 * kFrames), outRight (2 * kFrames);
        // Each block is copied out, filtered in place and put back at the same offset, so
        // `outLeft` lines up with the reference frame by frame.
        for (std::size_t start = 0; start < 2 * kFrames; start += kFrames)
        {
            std::vector<float> l (left.begin() + start, left.begin() + start + kFrames),
                r (right.begin() + start, right.begin() + start + kFrames);
            float* planar[] = { l.data(), r.data() };
            f.stage.Process (planar, planar, kFrames);
            std::copy (l.begin(), l.end(), outLeft.begin() + start);
            std::copy (r.begin(), r.end(), outRight.begin() + start);
        }
        const std::vector<float> response = GetHpeqIr (headsetId);
        const std::vector<double> expected = DirectConvolution (left, response);
        for (std::size_t n = 0; n < outLeft.size(); ++n)
            ASSERT_NEAR (outLeft[n], expected[n], 1e-5) << "id " << headsetId << ", frame " << n;
    }
}

TEST (EqStage, MoreFramesThanTheStageHoldsAreClamped)
{
    Fixture<HpeqStage> f;
    ASSERT_TRUE (f.stage.SetFilter (kFrames, MakeHpeqKernel (0, kFrames, &f.engine), &f.engine));
    // Frames past the stage's own are neither read nor written.
    std::vector<float> samples (4 * kFrames, 0.5f);
    // Asks for 512 frames from a stage of 256. The buffer really holds 512, so an unclamped call
    // would change samples that the loop below sees instead of running off the end. The call still
    // returns true.
    EXPECT_TRUE (f.stage.Process (samples.data(), samples.data(), 2 * kFrames));
    // Two samples per frame: index 512 is the first sample of frame 256.
    for (std::size_t n = 2 * kFrames; n < samples.size(); ++n)
        ASSERT_EQ (samples[n], 0.5f) << n;
}

TEST (EqStage, SetFilterRefusesAMissingKernelOrAMismatchedBlockSize)
{
    Fixture<HpeqStage> f;
    // Engine and kernel agree on 128 in the last refusal below, which leaves the stage's own 256
    // as the only mismatch.
    FftEngine otherEngine (128);
    EXPECT_FALSE (f.stage.SetFilter (kFrames, nullptr, &f.engine));
    EXPECT_FALSE (f.stage.SetFilter (kFrames, MakeHpeqKernel (3, kFrames, &f.engine), nullptr));
    EXPECT_FALSE (f.stage.SetFilter (128, MakeHpeqKernel (3, 128, &otherEngine), &otherEngine));
    std::vector<float> samples (2 * kFrames, 0.5f);
    // The refused calls left no filter behind, so Process still reports false as on a new stage.
    EXPECT_FALSE (f.stage.Process (samples.data(), samples.data(), kFrames));
}

TEST (EqStage, ProcessAllocatesNothing)
{
    Fixture<PresetEqStage> f;
    ASSERT_TRUE (f.stage.SetFilter (kFrames, MakePresetEqKernel (2, kFrames, &f.engine), &f.engine));
    std::vector<float> interleaved (2 * kFrames, 0.1f);
    std::vector<std::int16_t> interleaved16 (2 * kFrames, 100);
    std::vector<float> left (kFrames, 0.1f), right (kFrames, 0.2f);
    std::vector<std::int16_t> left16 (kFrames, 5), right16 (kFrames, 6);
    float* planar[] = { left.data(), right.data() };
    std::int16_t* planar16[] = { left16.data(), right16.data() };
    // The kernel, the buffers and the pointer arrays are set up before the count starts, because
    // building them may allocate. Only the four Process overloads are measured.
    EXPECT_EQ (tessary::test::CountHeapOperations ([&] {
                   f.stage.Process (interleaved.data(), interleaved.data(), kFrames);
                   f.stage.Process (interleaved16.data(), interleaved16.data(), kFrames);
                   f.stage.Process (planar, planar, kFrames);
                   f.stage.Process (planar16, planar16, kFrames);
               }),
               0u);
}
} // namespace
} // namespace spatial
