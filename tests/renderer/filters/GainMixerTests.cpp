/*
 * Checks the gain helpers, the gain that ramps between blocks, and the two mixers. Most inputs are
 * constant, so the output shows the course of the gain frame by frame. RampedGain carries its
 * current gain from one Apply to the next, and SourceMixer keeps such gains per source and
 * channel, found by source id. Its Reset marks the border between blocks, so the order of Reset
 * and AddInput calls decides which sources ramp on and which start afresh.
 */
#include "renderer/filters/BufferMixer.h"
#include "renderer/filters/Gains.h"
#include "renderer/filters/RampedGain.h"
#include "renderer/filters/SourceMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using spatial::AudioBuffer;
using spatial::RampedGain;

// With a value of 1 the output of a gain stage is the gain itself at each frame.
AudioBuffer Constant (std::size_t channels, std::size_t frames, float value)
{
    AudioBuffer buffer (channels, frames);
    for (auto& channel : buffer)
        for (auto& sample : channel)
            sample = value;
    return buffer;
}

TEST (Gains, NearTestsAreStrict)
{
    // The margin is 0.001 on either side and the limit itself is outside: 0.0009 off still counts
    // as near, while a gain of exactly 0.001 is not near zero. The negative entry shows that the
    // distance is taken without its sign.
    const struct { float g; bool unity, zero; } cases[] = {
        { 1.0f, true, false }, { 1.0009f, true, false }, { 0.998f, false, false }, { 0.0f, false, true },
        { -0.0009f, false, true }, { 0.002f, false, false }, { 0.001f, false, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (spatial::IsNearUnity (c.g), c.unity) << c.g;
        EXPECT_EQ (spatial::IsNearZero (c.g), c.zero) << c.g;
    }
}

TEST (Gains, RampStopsWhereTheBlockEnds)
{
    auto input = Constant (1, 8, 2.0f);
    AudioBuffer output (1, 8);
    const float reached = spatial::ApplyGainRamp (16, 0.0f, 1.0f, input[0], &output[0], false);
    // The ramp is 16 frames long but the block holds 8, so the gain reached is 8/16. That is the
    // value the next frame would use, not the one applied to the last frame.
    EXPECT_FLOAT_EQ (reached, 0.5f);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ (output[0][i], 2.0f * static_cast<float> (i) / 16.0f) << i;

    // Accumulating, a short ramp only touches its frames.
    const float end = spatial::ApplyGainRamp (4, 1.0f, 0.0f, input[0], &output[0], true);
    EXPECT_FLOAT_EQ (end, 0.0f);
    // The four ramp gains are 1, 0.75, 0.5 and 0.25. Frame 1 already held 2/16 and gains 2 * 0.75,
    // which makes 1.625; frame 5 lies past the ramp and keeps its 0.625.
    EXPECT_FLOAT_EQ (output[0][1], 2.0f / 16.0f + 2.0f * 0.75f);
    EXPECT_FLOAT_EQ (output[0][5], 2.0f * 5.0f / 16.0f);
}

TEST (Gains, ConstantGainFromAnyOffset)
{
    // The sweep includes offsets at or past the end, such as 1 frame with offset 8, where nothing
    // may be written.
    for (std::size_t frames : { 1u, 5u, 13u, 32u })
        for (std::size_t offset = 0; offset < 9; ++offset)
            for (bool accumulate : { false, true })
            {
                AudioBuffer input (1, frames), output (1, frames);
                for (std::size_t i = 0; i < frames; ++i)
                {
                    input[0][i] = static_cast<float> (i) + 0.5f;
                    // The -1 marks frames that must stay untouched and is also the base for the
                    // accumulating case.
                    output[0][i] = -1.0f;
                }
                spatial::ApplyConstantGain (offset, 0.25f, input[0], &output[0], accumulate);
                for (std::size_t i = 0; i < frames; ++i)
                {
                    const float scaled = 0.25f * input[0][i];
                    const float expected = i < offset ? -1.0f : (accumulate ? -1.0f + scaled : scaled);
                    // A gain of 0.25 on samples of the form i + 0.5 is exact in float, and so is
                    // adding -1, so equality can be asked for.
                    ASSERT_EQ (output[0][i], expected) << frames << " " << offset << " " << accumulate << " " << i;
                }
            }
}

TEST (RampedGain, FirstUseJumpsToTheTarget)
{
    RampedGain gain;
    auto input = Constant (1, 64, 1.0f);
    AudioBuffer output (1, 64);
    // No Reset came before, so there is no earlier gain to ramp from and the whole block uses 0.7.
    gain.Apply (0.7f, input[0], &output[0], false);
    for (float sample : output[0])
        ASSERT_EQ (sample, 0.7f);
    EXPECT_EQ (gain.GetGain(), 0.7f);
}

TEST (RampedGain, MovesOneUnitPerTwoThousandFortyEightFrames)
{
    RampedGain gain;
    gain.Reset (0.0f);
    auto input = Constant (1, 512, 1.0f);
    AudioBuffer output (1, 512);
    double expected = 0.0;
    for (int block = 0; block < 4; ++block)
    {
        gain.Apply (1.0f, input[0], &output[0], false);
        for (std::size_t i = 0; i < 512; ++i)
        {
            // The reference is compared before it is advanced, because frame 0 still has the
            // starting gain. A block of 512 frames moves the gain by 512/2048 = 0.25, so four
            // blocks cover the whole unit.
            ASSERT_NEAR (output[0][i], expected, 1e-4) << block << " " << i;
            expected += 1.0 / 2048.0;
        }
        if (block == 0)
        {
            EXPECT_NEAR (gain.GetGain(), 0.25f, 1e-5f);
        }
    }
    EXPECT_NEAR (gain.GetGain(), 1.0f, 1e-4f);
    gain.Apply (1.0f, input[0], &output[0], false);
    // After four blocks the gain may be off by rounding; one more block towards the same target
    // must land on it exactly.
    EXPECT_EQ (gain.GetGain(), 1.0f);
    EXPECT_EQ (output[0][511], 1.0f);
}

TEST (RampedGain, TinyChangesTakeEffectAtOnce)
{
    RampedGain gain;
    gain.Reset (0.5f);
    auto input = Constant (1, 8, 2.0f);
    AudioBuffer output (1, 8);
    // At 2048 frames per unit a step of 0.0004 would last about 0.8 of a frame, so there is
    // nothing to spread it over.
    gain.Apply (0.5004f, input[0], &output[0], false);
    EXPECT_EQ (output[0][0], 2.0f * 0.5004f);
    EXPECT_EQ (gain.GetGain(), 0.5004f);
}

TEST (RampedGain, RestOfBlockNearUnityIsAnExactCopyAndNearZeroIsSilence)
{
    AudioBuffer input (1, 256);
    for (std::size_t i = 0; i < 256; ++i)
        input[0][i] = std::sin (static_cast<float> (i)) * 0.9f;

    RampedGain up;
    up.Reset (0.95f);
    AudioBuffer output (1, 256);
    up.Apply (1.0f, input[0], &output[0], false); // 102 frames of ramp
    // A change of 0.05 takes 0.05 * 2048 = 102.4 frames; starting the check at 110 leaves a little
    // room after the ramp.
    for (std::size_t i = 110; i < 256; ++i)
        ASSERT_EQ (output[0][i], input[0][i]) << i;

    RampedGain down;
    down.Reset (0.05f);
    auto kept = Constant (1, 256, 3.0f);
    down.Apply (0.0f, input[0], &kept[0], true);
    // When accumulating, silence adds nothing, so the old 3.0 stays after the ramp.
    EXPECT_EQ (kept[0][200], 3.0f);
    // The previous Apply ended at 0, so the start gain has to be set again to get a second ramp.
    down.Reset (0.05f);
    down.Apply (0.0f, input[0], &kept[0], false);
    // When replacing, the silent rest has to be written as zeros, or the old 3.0 would remain.
    for (std::size_t i = 110; i < 256; ++i)
        ASSERT_EQ (kept[0][i], 0.0f) << i;

    // Writing in place near unity leaves the signal as it is.
    auto inPlace = input;
    RampedGain unity;
    unity.Apply (1.0f, inPlace[0], &inPlace[0], false);
    EXPECT_EQ (inPlace[0][17], input[0][17]);
}

TEST (RampedGain, TargetsThatAreNotFiniteCountAsSilence)
{
    auto input = Constant (1, 16, 1.0f);
    AudioBuffer output (1, 16);
    for (float target : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        RampedGain gain;
        // From 0.001 the way down to 0 takes about two frames, so the last of the 16 frames is
        // already silent.
        gain.Reset (0.001f);
        gain.Apply (target, input[0], &output[0], false);
        EXPECT_NEAR (gain.GetGain(), 0.0f, 1e-6f);
        EXPECT_EQ (output[0][15], 0.0f);
    }
    // A huge but finite jump ramps without overflowing the frame count.
    RampedGain big;
    big.Reset (0.0f);
    // At 2048 frames per unit this change would ask for about 2e33 frames, far more than an
    // integer count can hold.
    big.Apply (1e30f, input[0], &output[0], false);
    EXPECT_TRUE (std::isfinite (big.GetGain()));
    // A stored NaN (set through Reset) recovers by jumping.
    RampedGain broken;
    broken.Reset (std::numeric_limits<float>::quiet_NaN());
    broken.Apply (0.5f, input[0], &output[0], false);
    EXPECT_EQ (broken.GetGain(), 0.5f);
    EXPECT_EQ (output[0][0], 0.5f);
}

/** A ramp from `start` towards `target`. */
struct RampCase
{
    // Printed with a failed check to tell which case it was.
    const char* name;
    float start;
    float target;
};

TEST (RampedGain, AChangeOfMoreThanOneUnitIsSpreadOverTheFramesOfOne)
{
    // A far target is approached by ramps of 2048 frames, each towards the target from the gain reached: in a
    // 256-frame block the gain moves linearly by 1/8 of what is left, so k blocks leave (7/8)^k of it while
    // more than one unit is left. Reference in double precision, frame by frame in the first block.
    const RampCase cases[] {
        { "a master gain of 1000 set back to 1", 1000.0f, 1.0f },
        { "up from 0.5 to 1000", 0.5f, 1000.0f },
        { "from -1000 to 1000", -1000.0f, 1000.0f },
    };
    auto input = Constant (1, 256, 1.0f);
    AudioBuffer output (1, 256);
    for (const auto& c : cases)
    {
        RampedGain gain;
        gain.Reset (c.start);
        gain.Apply (c.target, input[0], &output[0], false);
        const double change = static_cast<double> (c.target) - c.start;
        for (const int frame : { 1, 100, 255 })
        {
            // All of the change is spread over 2048 frames. From 1000 to 1, frame 100 should have
            // 1000 - 999 * 100 / 2048, about 951.2.
            const double expected = c.start + change * frame / 2048.0;
            EXPECT_NEAR (output[0][(std::size_t) frame], expected, 1e-5 * std::max (1.0, std::abs (expected))) << c.name;
        }

        int blocks = 1;
        // The distance still open after the first block. From 1000 to 1 it is -874.125, so the
        // gain should be 1 + 874.125 = 875.125.
        double left = change * 7.0 / 8.0;
        // One Apply has been made before the loop and each pass checks first and then applies, so
        // `blocks` equals the number of Apply calls that `left` stands for.
        for (; std::abs (left) > 1.0; ++blocks, left *= 7.0 / 8.0)
        {
            // Float steps round at the gain's own magnitude, frame after frame.
            const double rounding = 1e-4 * std::max (std::abs (c.start), std::abs (c.target));
            EXPECT_NEAR (gain.GetGain(), c.target - left, 1e-3 * std::abs (left) + rounding)
                << c.name << ", block " << blocks;
            gain.Apply (c.target, input[0], &output[0], false);
        }
        // Less than one unit is left: it takes at most 2048 frames more.
        for (int block = 0; block < 8; ++block)
            gain.Apply (c.target, input[0], &output[0], false);
        EXPECT_NEAR (gain.GetGain(), c.target, 1e-3 * std::max (1.0f, std::abs (c.target))) << c.name;
        if (c.start == 1000.0f)
        {
            // Shrinking 999 units by 7/8 a block takes 52 blocks to get below one unit, and 8 more
            // finish the ramp. These 60 blocks are under the 65.6 that fit into 0.35 s.
            EXPECT_LT (blocks + 8, 0.35 * 48000 / 256) << "blocks at 48 kHz";
        }
    }
}

TEST (RampedGain, TargetsAsFarAsAFloatReachesAreReachedWithFiniteOutput)
{
    // Opposite gains near the float limit differ by more than a float holds: that ramp heads for 0 first.
    const RampCase cases[] {
        { "up to 1e9", 0.5f, 1e9f },
        { "up to the largest float", 0.5f, 3e38f },
        { "from the largest float to minus it", 3e38f, -3e38f },
        { "from minus the largest float back to 0.5", -3e38f, 0.5f },
    };
    auto input = Constant (1, 256, 1.0f);
    AudioBuffer output (1, 256);
    for (const auto& c : cases)
    {
        RampedGain gain;
        gain.Reset (c.start);
        // A change of 3e38 shrinking by 7/8 a block needs about 664 blocks to come down to one
        // unit, so 1000 blocks leave room to spare.
        for (int block = 0; block < 1000; ++block)
        {
            gain.Apply (c.target, input[0], &output[0], false);
            // Every sample is checked, not just the final gain, since an overflow on the way could
            // be hidden by a later recovery.
            for (const float s : output[0])
                ASSERT_TRUE (std::isfinite (s)) << c.name << ", block " << block;
        }
        EXPECT_NEAR (gain.GetGain(), c.target, 1e-3f * std::max (1.0f, std::abs (c.target))) << c.name;
    }
}

TEST (SourceMixer, ForgetsSourcesThatSkipABlock)
{
    spatial::SourceMixer mixer (2, 64, 4);
    auto one = Constant (2, 64, 1.0f);
    one.SetSourceId (1);
    auto two = Constant (2, 64, 1.0f);
    two.SetSourceId (2);

    mixer.Reset();
    // There is no output until an input has been added after a Reset, so callers have to test for
    // null before reading.
    EXPECT_EQ (mixer.GetOutput(), nullptr);
    mixer.AddInput (one, { 0.5f, 0.25f });
    mixer.AddInput (two, { 0.1f, 0.1f });
    ASSERT_NE (mixer.GetOutput(), nullptr);
    EXPECT_FLOAT_EQ ((*mixer.GetOutput())[0][10], 0.6f);
    EXPECT_FLOAT_EQ ((*mixer.GetOutput())[1][63], 0.35f);

    // Both sources were mixed in the block that ends here, so both entries survive this Reset;
    // source 2 is lost only at the next one, after a block without it.
    mixer.Reset();
    mixer.AddInput (one, { 0.5f, 0.25f });
    mixer.Reset(); // source 2 skipped the block: its gains go
    mixer.AddInput (two, { 0.9f, 0.9f });
    EXPECT_FLOAT_EQ ((*mixer.GetOutput())[0][0], 0.9f); // no ramp from 0.1
    // Source 1 was mixed in the block before, so it kept its gain and ramps on from 0.5.
    mixer.AddInput (one, { 1.0f, 1.0f });
    // Source 2 adds a steady 0.9, while source 1 has moved from 0.5 by 63 steps of 1/2048.
    EXPECT_FLOAT_EQ ((*mixer.GetOutput())[0][63], 0.9f + 0.5f + 63.0f / 2048.0f);
}

TEST (SourceMixer, EmptyBlocksKeepEveryEntry)
{
    spatial::SourceMixer mixer (1, 8);
    auto input = Constant (1, 8, 1.0f);
    input.SetSourceId (5);
    mixer.AddInput (input, { 0.5f });
    mixer.Reset();
    mixer.Reset(); // nothing added: no entry is forgotten
    EXPECT_EQ (mixer.GetOutput(), nullptr);
    mixer.Reset();
    mixer.AddInput (input, { 1.0f }); // ramps from 0.5: the entry survived
    // A forgotten entry would have jumped to 1.0; reading 0.5 at frame 0 proves that the old gain
    // was still there.
    EXPECT_FLOAT_EQ ((*mixer.GetOutput())[0][0], 0.5f);
    EXPECT_NEAR ((*mixer.GetOutput())[0][7], 0.5f + 7.0f / 2048.0f, 1e-6f);
}

TEST (SourceMixer, DisabledChannelsAddNothingButSetTheirGain)
{
    spatial::SourceMixer mixer (2, 16);
    auto input = Constant (2, 16, 1.0f);
    input.SetSourceId (9);
    input[1].SetEnabled (false);
    mixer.AddInput (input, { 0.2f, 0.8f });
    EXPECT_FLOAT_EQ ((*mixer.GetOutput())[0][3], 0.2f);
    EXPECT_EQ ((*mixer.GetOutput())[1][3], 0.0f);
    // The channel's samples are left out of the mix, but its gain still goes to 0.8, so nothing is
    // left to ramp once the channel is enabled.
    EXPECT_EQ (mixer.GetSourceGains (9)[1].GetGain(), 0.8f);

    mixer.Reset();
    input[1].SetEnabled (true);
    mixer.AddInput (input, { 0.2f, 0.8f });
    EXPECT_FLOAT_EQ ((*mixer.GetOutput())[1][0], 0.8f); // starts at the gain set while disabled
}

TEST (SourceMixer, MonoInputFeedsEveryChannelWithItsGain)
{
    spatial::SourceMixer mixer (4, 8);
    auto mono = Constant (1, 8, 2.0f);
    mixer.AddMonoInput (mono[0], 3, { 1.0f, 0.5f, 0.0f, -0.25f });
    mixer.AddMonoInput (mono[0], 4, { 1.0f, 1.0f, 1.0f, 1.0f });
    const auto& out = *mixer.GetOutput();
    // Each channel gets 2 * gain from source 3 plus 2 from source 4; the last one is 2 * -0.25 + 2
    // = 1.5. Both sources are new, so their gains apply without a ramp.
    EXPECT_EQ (out[0][7], 4.0f);
    EXPECT_EQ (out[1][7], 3.0f);
    EXPECT_EQ (out[2][7], 2.0f);
    EXPECT_EQ (out[3][7], 1.5f);
}

TEST (SourceMixer, ManySourcesComeAndGoBeyondTheReservedEntries)
{
    // Built with 2 as its last argument, the mixer still has to take 40 sources in one block.
    spatial::SourceMixer mixer (1, 4, 2);
    auto input = Constant (1, 4, 1.0f);
    for (int round = 0; round < 3; ++round)
    {
        mixer.Reset();
        for (int id = 0; id < 40; ++id)
        {
            // Ids within a round are 7919 apart, so moving them by 1 or 2 never meets an id of an
            // earlier round. Every source is therefore new and its gain applies at once.
            input.SetSourceId (id * 7919 - 100000 + round); // new ids each round, negative ones too
            mixer.AddInput (input, { 0.01f * static_cast<float> (id) });
        }
        double expected = 0;
        for (int id = 0; id < 40; ++id)
            expected += 0.01f * static_cast<float> (id);
        // The gains 0.00 to 0.39 add up to 0.01 * 780 = 7.8.
        EXPECT_NEAR ((*mixer.GetOutput())[0][2], expected, 1e-4) << round;
    }
    // A source kept across rounds keeps its ramp state.
    input.SetSourceId (77);
    mixer.Reset();
    mixer.AddInput (input, { 0.5f });
    mixer.Reset();
    mixer.AddInput (input, { 0.0f });
    // With target 0, a forgotten source would be silent from frame 0; the 0.5 shows that it ramps
    // down from its stored gain.
    EXPECT_FLOAT_EQ ((*mixer.GetOutput())[0][0], 0.5f);
}

TEST (BufferMixer, AddsOverlappingChannelsAndSkipsDisabledOnes)
{
    spatial::BufferMixer wide (4, 8);
    auto two = Constant (2, 8, 1.5f);
    two[1].SetEnabled (false);
    EXPECT_EQ (wide.GetOutput(), nullptr);
    wide.AddInput (two);
    wide.AddInput (Constant (2, 8, 1.0f));
    const auto& sum = *wide.GetOutput();
    // Channel 0 sums 1.5 and 1.0. Channel 1 gets only the 1.0, as it was disabled in the first
    // input, and the channels that no input has stay silent.
    EXPECT_EQ (sum[0][7], 2.5f);
    EXPECT_EQ (sum[1][7], 1.0f);
    EXPECT_EQ (sum[2][7], 0.0f);

    spatial::BufferMixer narrow (2, 8);
    narrow.AddInput (Constant (4, 8, 2.0f));
    // Of a four-channel input only the two channels that the mixer has are added.
    EXPECT_EQ ((*narrow.GetOutput())[1][0], 2.0f);
    narrow.Reset();
    EXPECT_EQ (narrow.GetOutput(), nullptr);
    narrow.AddInput (Constant (1, 8, 1.0f));
    EXPECT_EQ ((*narrow.GetOutput())[0][0], 1.0f);
    // Channel 1 held 2.0 before the Reset and the new input does not cover it, so a 0 here shows
    // that old sums do not leak into the next block.
    EXPECT_EQ ((*narrow.GetOutput())[1][0], 0.0f);
}
} // namespace
