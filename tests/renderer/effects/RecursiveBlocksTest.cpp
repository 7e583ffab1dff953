// The blocks that carry state from sample to sample survive bad input and, with denormals flushed, fall to
// exact silence once their input stops.
#include "EffectsTestSupport.h"

#include "renderer/buffers/ScopedFlushToZero.h"
#include "renderer/effects/EarlyReflectionRenderer.h"
#include "renderer/effects/NearFieldFilter.h"
#include "renderer/effects/ReverbOnsetShaper.h"
#include "renderer/effects/ReverbTail.h"
#include "renderer/effects/ReverbTables.h"
#include "renderer/filters/BiquadSection.h"
#include "renderer/filters/FilterDesign.h"
#include "renderer/filters/OnePoleLowpass.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace spatial
{
namespace
{
using test::UniformRt60;

constexpr int kRate = 48000;
constexpr std::size_t kBlock = 512;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Frames in which a decay of radius r per frame falls from well above full scale (10^5, the largest level a
// block here reaches) below the smallest normal float: 10^5 × r^n < FLT_MIN, with a little room for the
// polynomial factor of a double pole.
std::size_t FramesBelowFloatRange(double radius)
{
    // FLT_MIN is about 1.18e-38, so the logarithm is 98.85 and the sum about 108.85. A radius of
    // 0.99 loses 0.01005 per frame, which gives about 10,830 frames. The radius must lie below 1,
    // since log(1) = 0 would divide by zero.
    const double nepers = std::log(1.0e5 / FLT_MIN) + 10.0;
    return static_cast<std::size_t>(std::ceil(nepers / -std::log(radius)));
}

// One block under test: mono in, every output channel appended to one vector, and the frames after the input
// stops (or after a bad sample) within which its output must be finite again and then exactly zero.
struct BlockUnderTest
{
    std::string name;
    // An upper bound in frames, not blocks; the tests round it up with BlocksFor and add one spare
    // block.
    std::size_t tailFrames;
    // Replaces the contents of output on each call, so the tests see the current block alone.
    // Channels follow one another in the vector rather than being interleaved.
    std::function<void(const AudioBuffer& input, std::vector<float>& output)> process;
};

using BlockFactory = std::function<BlockUnderTest()>;

// The lambda holds the filter and its output buffer through shared pointers: std::function needs a
// copyable callable, and the filter state has to outlive this factory call and persist from one
// block to the next.
BlockUnderTest MakeBiquad()
{
    BiquadCoeffs low;
    BiquadCoeffs high;
    MakeCrossoverCoeffs(kRate, 1000.0f, low, high);
    auto section = std::make_shared<BiquadSection>(low);
    auto out = std::make_shared<AudioBuffer>(1, kBlock);
    // The crossover's double pole lies at (1 − K) / (1 + K).
    const double k = std::tan(M_PI * 1000.0 / kRate);
    // With 1000 Hz at 48 kHz, K is about 0.0655 and the pole about 0.877, which makes the tail
    // roughly 830 frames, or two blocks after rounding up.
    return {"biquad", FramesBelowFloatRange((1.0 - k) / (1.0 + k)), [=](const AudioBuffer& in, std::vector<float>& o) {
                section->Filter(in[0], &(*out)[0]);
                o.assign((*out)[0].begin(), (*out)[0].end());
            }};
}

BlockUnderTest MakeOnePole()
{
    auto filter = std::make_shared<OnePoleLowpass>(0.99f);
    auto out = std::make_shared<AudioBuffer>(1, kBlock);
    return {"one-pole", FramesBelowFloatRange(0.99), [=](const AudioBuffer& in, std::vector<float>& o) {
                filter->Filter(in[0], &(*out)[0]);
                o.assign((*out)[0].begin(), (*out)[0].end());
            }};
}

BlockUnderTest MakeNearField()
{
    auto filter = std::make_shared<NearFieldFilter>(kRate, kBlock);
    auto out = std::make_shared<AudioBuffer>(1, kBlock);
    const double k = std::tan(M_PI * 1000.0 / kRate);
    // The filter's delay is added to the ringing time because the last input sample enters the
    // output that much later.
    return {"near-field", FramesBelowFloatRange((1.0 - k) / (1.0 + k)) + filter->GetDelayFrames(),
            [=](const AudioBuffer& in, std::vector<float>& o) {
                filter->Process(in[0], &(*out)[0], true);
                o.assign((*out)[0].begin(), (*out)[0].end());
            }};
}

BlockUnderTest MakeEarlyReflections()
{
    auto renderer = std::make_shared<EarlyReflectionRenderer>(kRate, kBlock);
    constexpr float cutoff = 2000.0f;
    renderer->Update(Position(), Orientation(), Position(6, 3, 8), cutoff, {0.9f, 0.8f, 0.7f, 0.9f, 0.6f, 0.5f},
                     Position(0.5f, 0.2f, -1.0f));
    auto out = std::make_shared<AudioBuffer>(4, kBlock);
    // The low-pass ahead of the delay line rings on a little beyond the longest reflection.
    const std::size_t tail = renderer->GetTailLength() + FramesBelowFloatRange(CutoffToPoleCoefficient(cutoff, kRate));
    return {"early reflections", tail, [=](const AudioBuffer& in, std::vector<float>& o) {
                renderer->Process(in, out.get());
                o.clear();
                for (std::size_t c = 0; c < 4; ++c)
                    o.insert(o.end(), (*out)[c].begin(), (*out)[c].end());
            }};
}

BlockUnderTest MakeOnset()
{
    auto engine = std::make_shared<FftEngine>(kBlock);
    auto shaper = std::make_shared<ReverbOnsetShaper>(kRate, kBlock, engine.get());
    shaper->Update(UniformRt60(0.4f).data(), 1.0f);
    auto out = std::make_shared<AudioBuffer>(2, kBlock);
    // No recursion: the delay, the kernel and one block of convolution latency.
    const std::size_t tail = ReverbOnsetShaper::kInputDelay + shaper->GetKernelLength() + kBlock;
    // The engine is captured by name although the body never uses it. The shaper was given a raw
    // pointer to it, and a [=] capture would leave it out, so the engine would be destroyed when
    // this factory returns.
    return {"reverb onset", tail, [engine, shaper, out](const AudioBuffer& in, std::vector<float>& o) {
                shaper->Process(in, out.get());
                o.assign((*out)[0].begin(), (*out)[0].end());
                o.insert(o.end(), (*out)[1].begin(), (*out)[1].end());
            }};
}

BlockUnderTest MakeTail()
{
    constexpr float rt60 = 0.3f;
    auto tail = std::make_shared<SpectralTailReverb>(kRate, kBlock);
    tail->SetRt60Values(UniformRt60(rt60).data());
    tail->SetGain(1.0f);
    auto out = std::make_shared<AudioBuffer>(2, kBlock);
    // A stored magnitude is carried over in two of every three hops; the analysis and synthesis blocks and the
    // primed output add their lengths.
    const double feedback = TailFeedbackTable[static_cast<std::size_t>(TailCurveIndex(rt60, kRate))];
    // FramesBelowFloatRange counts carried-over hops here, not frames. If 101 such hops are
    // needed, 101 * 3 / 2 gives 151 and the added one makes 152, which covers the fraction lost in
    // the integer division.
    const std::size_t hops = FramesBelowFloatRange(feedback) * 3 / 2 + 1;
    const std::size_t frames = hops * SpectralTailReverb::kHop + 2 * SpectralTailReverb::kFftSize + tail->GetPrimedFrames();
    return {"reverb tail", frames, [=](const AudioBuffer& in, std::vector<float>& o) {
                tail->Process(in[0], &(*out)[0], &(*out)[1]);
                o.assign((*out)[0].begin(), (*out)[0].end());
                o.insert(o.end(), (*out)[1].begin(), (*out)[1].end());
            }};
}

// Holds factories instead of finished blocks, so each test case starts from fresh state and a bad
// sample from one case cannot leak into the next.
const std::vector<BlockFactory> kBlocks = {MakeBiquad, MakeOnePole, MakeNearField, MakeEarlyReflections, MakeOnset,
                                           MakeTail};

// The seed is passed by reference and advances with each sample, so successive calls continue one
// reproducible noise sequence instead of repeating the same block.
void FillNoise(AudioBuffer& buffer, uint32_t& seed)
{
    for (float& sample : buffer[0])
    {
        // Unsigned arithmetic wraps modulo 2^32, which is well defined and part of the generator.
        seed = 1103515245u * seed + 12345u;
        // The upper 24 bits fit a float exactly, so samples lie in [-0.5, 0.5). Seed 7 steps to
        // 3429651764, whose upper bits are 13397077, and the first sample is about 0.2985.
        sample = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
}

std::size_t BlocksFor(std::size_t frames)
{
    // Rounds up: 512 frames need one block, 513 need two, and 0 needs none.
    return (frames + kBlock - 1) / kBlock;
}

bool AllFinite(const std::vector<float>& samples)
{
    for (const float s : samples)
        if (!std::isfinite(s))
            return false;
    return true;
}

// NaN compares unequal to zero and counts as non-zero here, so callers that care must check
// AllFinite first. Negative zero counts as silence.
bool AnyNonZero(const std::vector<float>& samples)
{
    for (const float s : samples)
        if (s != 0.0f)
            return true;
    return false;
}

TEST(RecursiveBlocks, OneBadSampleNeverPoisonsTheOutputForGood)
{
    for (const BlockFactory& make : kBlocks)
        for (const float bad : {kNaN, kInfinity, -kInfinity})
        {
            BlockUnderTest block = make();
            // Lasts until the end of this iteration, so the processing below runs with denormals
            // flushed and decaying state can end at exact zero.
            const ScopedFlushToZero noDenormals;
            AudioBuffer in(1, kBlock);
            std::vector<float> out;
            uint32_t seed = 7;
            // Fills the delay lines and filter states with ordinary signal, so the bad sample
            // meets a block that is already running.
            for (int b = 0; b < 8; ++b)
            {
                FillNoise(in, seed);
                block.process(in, out);
            }
            FillNoise(in, seed);
            // The bad value sits inside the block, so good samples of the same block come both
            // before and after it.
            in[0][100] = bad;
            block.process(in, out);

            // Good input from here on: within the tail time the output is finite again, and it stays so and
            // still carries the signal.
            const std::size_t settle = BlocksFor(block.tailFrames) + 1;
            bool audible = false;
            for (std::size_t b = 0; b < settle + 8; ++b)
            {
                FillNoise(in, seed);
                block.process(in, out);
                if (b < settle)
                    continue;
                // Checked before the audible test below, because a NaN would otherwise pass as
                // signal.
                ASSERT_TRUE(AllFinite(out)) << block.name << " with " << bad << ", block " << b << " after";
                audible = audible || AnyNonZero(out);
            }
            // Finite output alone is not enough: a block that had gone silent for good would pass
            // that check, so some later output has to be non-zero.
            EXPECT_TRUE(audible) << block.name << " with " << bad;
        }
}

TEST(RecursiveBlocks, OutputReachesExactZeroWithinTheTailTimeAfterTheInputStops)
{
    for (const BlockFactory& make : kBlocks)
    {
        BlockUnderTest block = make();
        const ScopedFlushToZero noDenormals;
        AudioBuffer in(1, kBlock);
        std::vector<float> out;
        uint32_t seed = 11;
        for (int b = 0; b < 16; ++b)
        {
            FillNoise(in, seed);
            block.process(in, out);
        }
        // Cleared once for the whole loop below, since process takes its input as const.
        in.Clear();
        const std::size_t tailBlocks = BlocksFor(block.tailFrames) + 1;
        // A value above tailBlocks means that no silent block has been seen yet. The first
        // all-zero block replaces it with its own number.
        std::size_t firstSilentBlock = tailBlocks + 1;
        for (std::size_t b = 0; b < tailBlocks + 4; ++b)
        {
            block.process(in, out);
            // A sample has to be exactly zero or a normal float. NaN fails both comparisons, so it
            // is caught here as well.
            for (const float s : out)
                ASSERT_TRUE(s == 0.0f || std::abs(s) >= FLT_MIN) << block.name << ": a denormal in block " << b;
            // Sound is accepted while b is below tailBlocks and no silent block has come before
            // it. The second condition catches output that falls silent for a block and then
            // returns.
            if (AnyNonZero(out))
            {
                ASSERT_LT(b, tailBlocks) << block.name << " still sounds after its tail time";
                ASSERT_GT(firstSilentBlock, tailBlocks) << block.name << " sounds again after falling silent";
            }
            else if (firstSilentBlock > tailBlocks)
                firstSilentBlock = b;
        }
        EXPECT_LE(firstSilentBlock, tailBlocks) << block.name;
        std::printf("%s: exact zero %zu blocks after the input stopped (tail time %zu blocks)\n", block.name.c_str(),
                    firstSilentBlock, tailBlocks);
    }
}

// Reverb times that are zero, negative or not finite count as 0 s: the band behaves exactly as one given 0.
TEST(ReverbTimes, BadTimesCountAsZero)
{
    for (const float bad : {kNaN, kInfinity, -kInfinity, -1.0f, -0.05f, -1.0e-30f})
    {
        Rt60Set given = UniformRt60(0.5f);
        Rt60Set zero = given;
        // Two separate bands get the bad time while the others keep 0.5 s, so an effect that
        // spreads from a bad band into its neighbours would show up too.
        given[3] = bad;
        zero[3] = 0.0f;
        given[7] = bad;
        zero[7] = 0.0f;

        // Both shapers share one engine, and they are processed one after the other.
        FftEngine engine(kBlock);
        ReverbOnsetShaper onsetGiven(kRate, kBlock, &engine);
        ReverbOnsetShaper onsetZero(kRate, kBlock, &engine);
        onsetGiven.Update(given.data(), 1.0f);
        onsetZero.Update(zero.data(), 1.0f);
        SpectralTailReverb tailGiven(kRate, kBlock);
        SpectralTailReverb tailZero(kRate, kBlock);
        tailGiven.SetRt60Values(given.data());
        tailZero.SetRt60Values(zero.data());
        // The curves are compared ahead of the audio so that a failure names the bin. ASSERT_EQ
        // also rejects NaN on both sides, because NaN is not equal to itself.
        for (std::size_t i = 0; i < SpectralTailReverb::kBins; ++i)
            ASSERT_EQ(tailGiven.GetFeedbackCurve()[i], tailZero.GetFeedbackCurve()[i]) << bad << " bin " << i;

        AudioBuffer in(1, kBlock);
        AudioBuffer a(2, kBlock);
        AudioBuffer b(2, kBlock);
        uint32_t seed = 3;
        // At 512 frames the onset kernel takes 12 blocks to rebuild, so 40 blocks compare the
        // partial kernels as well as the finished ones.
        for (int block = 0; block < 40; ++block)
        {
            FillNoise(in, seed);
            onsetGiven.Process(in, &a);
            onsetZero.Process(in, &b);
            for (std::size_t c = 0; c < 2; ++c)
                for (std::size_t i = 0; i < kBlock; ++i)
                    ASSERT_EQ(a[c][i], b[c][i]) << "onset, RT60 " << bad << ", block " << block;
            tailGiven.Process(in[0], &a[0], &a[1]);
            tailZero.Process(in[0], &b[0], &b[1]);
            for (std::size_t c = 0; c < 2; ++c)
                for (std::size_t i = 0; i < kBlock; ++i)
                    ASSERT_EQ(a[c][i], b[c][i]) << "tail, RT60 " << bad << ", block " << block;
        }
    }
}

TEST(ReverbTimes, BadGainsMute)
{
    for (const float bad : {kNaN, kInfinity, -kInfinity})
    {
        FftEngine engine(kBlock);
        ReverbOnsetShaper onset(kRate, kBlock, &engine);
        onset.Update(UniformRt60(0.5f).data(), bad);
        SpectralTailReverb tail(kRate, kBlock);
        // The reverb times are valid, so the silence checked below has to come from the gain.
        tail.SetRt60Values(UniformRt60(0.5f).data());
        tail.SetGain(bad);
        EXPECT_TRUE(tail.IsMuted()) << bad;

        AudioBuffer in(1, kBlock);
        AudioBuffer out(2, kBlock);
        uint32_t seed = 5;
        // Runs well beyond the 12-block rebuild; otherwise the onset could be silent merely
        // because its kernel was not finished. The comparison starts with the first block, so not
        // even a short fade may be heard.
        for (int block = 0; block < 30; ++block)
        {
            FillNoise(in, seed);
            onset.Process(in, &out);
            for (std::size_t c = 0; c < 2; ++c)
                for (std::size_t i = 0; i < kBlock; ++i)
                    ASSERT_EQ(out[c][i], 0.0f) << "onset, gain " << bad;
            tail.Process(in[0], &out[0], &out[1]);
            for (std::size_t c = 0; c < 2; ++c)
                for (std::size_t i = 0; i < kBlock; ++i)
                    ASSERT_EQ(out[c][i], 0.0f) << "tail, gain " << bad;
        }
    }
}
} // namespace
} // namespace spatial
