/*
 * Feeds beds of known samples into a SurroundRenderer and checks the frame counts it reports, the
 * input it refuses and the sound that reaches the two ears. Each test builds its own renderer, so
 * no buffered frames pass from one test to the next. The early tests follow a queue of 256-frame
 * blocks as frames are added, padded, cleared and read out; a block yields output once it is full
 * or once TriggerProcessing pads it. The later ones mostly go through RenderNoiseIn or
 * HearBedChannel, which drive a single input channel and return the stereo result, so that energy,
 * level and interaural time can be compared.
 */
#include "renderer/api/SurroundRenderer.h"

#include "ApiTestSupport.h"
#include "EarCues.h"
#include "WarningCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <random>
#include <vector>

namespace
{
using spatial::SurroundRenderer;
using spatial::test::WarningCapture;

// Frames per block. The expected counts below are multiples of it, and literals such as 156 (256 -
// 100) and 16128 (63 * 256) assume this value.
constexpr std::size_t kFrames = 256;
constexpr int kRate = 48000;
// Format number handed to the constructor; with it the renderer takes six interleaved channels.
constexpr int kFivePointOne = 2;

// Every sample has the same value, so tests that look at frame counts need not care about channel
// order.
std::vector<float> Bed (std::size_t channels, std::size_t frames, float value = 0.1f)
{
    return std::vector<float> (channels * frames, value);
}

TEST (SurroundRenderer, AnEmptyFrontEndOffers62BlocksAndTheOneBeingFilled)
{
    SurroundRenderer surround (kFivePointOne, kFrames, kRate);
    // 62 free blocks plus the empty one being filled: 62 * 256 + 256 = 16128 frames.
    EXPECT_EQ (surround.GetAvailableInputFrames(), 16128u);
    EXPECT_EQ (surround.GetAvailableOutputFrames(), 0u);
}

TEST (SurroundRenderer, APartialBlockWaitsUntilItIsFull)
{
    SurroundRenderer surround (kFivePointOne, kFrames, kRate);
    const auto bed = Bed (6, kFrames);

    EXPECT_EQ (surround.AddInterleavedBuffer (bed.data(), 6, 100), 100u);
    EXPECT_EQ (surround.GetAvailableOutputFrames(), 0u);
    // The 100 frames came out of the block being filled, which has 156 left; the 62 free blocks
    // are untouched.
    EXPECT_EQ (surround.GetAvailableInputFrames(), 62u * kFrames + 156u);

    EXPECT_EQ (surround.AddInterleavedBuffer (bed.data(), 6, 156), 156u);
    EXPECT_EQ (surround.GetAvailableOutputFrames(), kFrames);
    // The full block now holds one of the 62 places and a fresh block is being filled, so 61 * 256
    // + 256 = 15872 frames fit.
    EXPECT_EQ (surround.GetAvailableInputFrames(), 61u * kFrames + kFrames);
}

TEST (SurroundRenderer, TakesNoMoreThanTheRingHolds)
{
    SurroundRenderer surround (kFivePointOne, kFrames, kRate);
    const auto bed = Bed (6, 70 * kFrames);
    // 70 blocks are 17920 frames. The call takes the first 16128 and reports that number, so a
    // caller has to offer the remaining 1792 again later.
    EXPECT_EQ (surround.AddInterleavedBuffer (bed.data(), 6, 70 * kFrames), 16128u);
    EXPECT_EQ (surround.GetAvailableInputFrames(), 0u);
    EXPECT_EQ (surround.AddInterleavedBuffer (bed.data(), 6, 1), 0u);

    std::vector<float> out (2 * 70 * kFrames);
    // All 63 blocks come out, including the one that was being filled, and reading them frees the
    // whole capacity again.
    EXPECT_EQ (surround.GetInterleavedStereoOutput (out.data(), 70 * kFrames), 16128u);
    EXPECT_EQ (surround.GetAvailableInputFrames(), 16128u);
}

// TriggerProcessing completes a partial block with zeros: here 100 real frames and 156 of padding.
// Until those 100 frames are read the renderer takes no input, and the padding is left out of what
// the reader gets.
TEST (SurroundRenderer, PaddingIsNeverDelivered)
{
    SurroundRenderer surround (kFivePointOne, kFrames, kRate);
    const auto bed = Bed (6, 100);
    ASSERT_EQ (surround.AddInterleavedBuffer (bed.data(), 6, 100), 100u);
    EXPECT_TRUE (surround.TriggerProcessing());

    // Captures from here on, so the texts compared below come from the refused calls and not from
    // the setup.
    WarningCapture warnings;
    // Nearly the whole queue is free, yet the answer is 0, because new frames may not follow a
    // padded block that is still unread.
    EXPECT_EQ (surround.GetAvailableInputFrames(), 0u);
    EXPECT_EQ (surround.AddInterleavedBuffer (bed.data(), 6, 100), 0u);
    EXPECT_EQ (warnings.GetText(),
               "Zero padded output buffers must be consumed prior to |AddInterleavedBuffer| calls");
    // Without this the text of the refused add would still be there when the refused trigger is
    // checked.
    warnings.Clear();
    EXPECT_FALSE (surround.TriggerProcessing());
    EXPECT_EQ (warnings.GetText(), "Zero padded output buffers must be consumed prior to |TriggerProcessing| calls");

    // The marker value 9 shows where writing stops: 100 stereo frames fill indices 0 to 199, so
    // index 200 must keep it.
    std::vector<float> out (2 * 1000, 9.0f);
    EXPECT_EQ (surround.GetInterleavedStereoOutput (out.data(), 1000), 100u);
    EXPECT_EQ (out[2 * 100], 9.0f); // nothing written past the real frames
    EXPECT_EQ (surround.GetAvailableOutputFrames(), 0u);
    EXPECT_EQ (surround.GetAvailableInputFrames(), 16128u);
    // Once the padded block has been drained, input is accepted as before.
    EXPECT_EQ (surround.AddInterleavedBuffer (bed.data(), 6, 100), 100u);
}

TEST (SurroundRenderer, TriggerWithoutAPartialBlockDoesNothing)
{
    SurroundRenderer surround (kFivePointOne, kFrames, kRate);
    // With no frames waiting there is nothing to pad, and the call reports false.
    EXPECT_FALSE (surround.TriggerProcessing());
    const auto bed = Bed (6, kFrames);
    surround.AddInterleavedBuffer (bed.data(), 6, kFrames);
    // A block that filled up exactly has already moved on, so again no partial block is left. The
    // unchanged count of 15872 frames shows that no block of pure padding was queued.
    EXPECT_FALSE (surround.TriggerProcessing());
    EXPECT_EQ (surround.GetAvailableInputFrames(), 61u * kFrames + kFrames);
}

TEST (SurroundRenderer, DeliversOnlyWhatWasAccepted)
{
    SurroundRenderer surround (kFivePointOne, kFrames, kRate);
    const auto bed = Bed (6, 2 * kFrames);
    surround.AddInterleavedBuffer (bed.data(), 6, 2 * kFrames);
    std::vector<float> out (2 * 1000);
    // A request for 1000 frames returns the 512 available; asking for more than is buffered gives
    // a short count, then 0.
    EXPECT_EQ (surround.GetInterleavedStereoOutput (out.data(), 1000), 2 * kFrames);
    EXPECT_EQ (surround.GetInterleavedStereoOutput (out.data(), 1000), 0u);
}

TEST (SurroundRenderer, RefusesTheWrongChannelCount)
{
    SurroundRenderer surround (kFivePointOne, kFrames, kRate);
    const auto bed = Bed (8, kFrames);
    WarningCapture warnings;
    // Eight channels offered to a six-channel format: the whole call is refused with a count of 0,
    // rather than the extra channels being dropped.
    EXPECT_EQ (surround.AddInterleavedBuffer (bed.data(), 8, kFrames), 0u);
    EXPECT_EQ (warnings.GetText(), "Invalid number of input channels");
}

TEST (SurroundRenderer, ClearDropsEverythingBuffered)
{
    SurroundRenderer surround (kFivePointOne, kFrames, kRate);
    const auto bed = Bed (6, 3 * kFrames);
    // 758 frames make two full blocks and a third holding 246, so Clear has to discard both
    // finished and partial input.
    surround.AddInterleavedBuffer (bed.data(), 6, 3 * kFrames - 10);
    surround.Clear();
    EXPECT_EQ (surround.GetAvailableOutputFrames(), 0u);
    EXPECT_EQ (surround.GetAvailableInputFrames(), 16128u);
}

TEST (SurroundRenderer, ABlockWithNothingMixedIsDeliveredAsSilence)
{
    SurroundRenderer surround (11, kFrames, kRate); // no such format: no channels, no sources
    std::vector<float> none;
    // A channel count of 0 matches a format without channels, so the frames are accepted and
    // counted although no sample is supplied.
    EXPECT_EQ (surround.AddInterleavedBuffer (none.data(), 0, kFrames), kFrames);

    WarningCapture warnings;
    // Prefilled with 9 so that the zeros found afterwards must have been written by the renderer.
    std::vector<float> out (2 * kFrames, 9.0f);
    EXPECT_EQ (surround.GetInterleavedStereoOutput (out.data(), kFrames), kFrames);
    EXPECT_EQ (warnings.GetText(), "Undefined surround format");
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float s) { return s == 0.0f; }));
}

// Sum of squares of one side of an interleaved stereo signal; channel 0 is left and 1 is right. It
// is summed in double so that many small squares don't get lost in rounding.
double Energy (const std::vector<float>& interleaved, std::size_t channel)
{
    double sum = 0.0;
    for (std::size_t i = channel; i < interleaved.size(); i += 2)
        sum += static_cast<double> (interleaved[i]) * interleaved[i];
    return sum;
}

/** Renders `frames` of noise in one channel of a format (silence elsewhere); the stereo result, interleaved. */
std::vector<float> RenderNoiseIn (int format, std::size_t channels, std::size_t channel, std::size_t frames)
{
    // All input is added before any output is read, so `frames` may not exceed 16128. It must also
    // be a multiple of kFrames, since a trailing partial block would stay unread and fail the
    // output count.
    SurroundRenderer surround (format, kFrames, kRate);
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    auto bed = Bed (channels, frames, 0.0f);
    for (std::size_t f = 0; f < frames; ++f)
        bed[f * channels + channel] = noise (random);

    std::vector<float> out (2 * frames);
    EXPECT_EQ (surround.AddInterleavedBuffer (bed.data(), channels, frames), frames);
    EXPECT_EQ (surround.GetInterleavedStereoOutput (out.data(), frames), frames);
    return out;
}

// A coarse check of left and right: the ear on the channel's own side must receive more than twice
// the energy of the other, about 3 dB. It catches swapped sides but not a wrong angle, which the
// nominal direction test covers.
TEST (SurroundRenderer, EachBedChannelSoundsFromItsSide)
{
    struct Case
    {
        int format;
        std::size_t channels;
        std::size_t channel;
        bool left;
    };
    const Case cases[] {
        { 1, 2, 0, true }, { 1, 2, 1, false }, { 2, 6, 0, true },  { 2, 6, 5, false },
        { 3, 8, 6, true }, { 3, 8, 7, false }, { 10, 12, 8, true }, { 10, 12, 11, false },
    };
    for (const auto& c : cases)
    {
        const auto out = RenderNoiseIn (c.format, c.channels, c.channel, 16 * kFrames);
        const auto near = Energy (out, c.left ? 0 : 1);
        const auto far = Energy (out, c.left ? 1 : 0);
        EXPECT_GT (near, 2.0 * far) << "format " << c.format << " channel " << c.channel;
    }
}

/** What a listener hears of one bed channel playing CueNoise, the others silent, the ramp blocks left out. */
spatial::test::EarSignals HearBedChannel (int format, std::size_t channels, std::size_t channel, std::size_t blocks)
{
    SurroundRenderer surround (format, kFrames, kRate);
    const auto noise = spatial::test::CueNoise (blocks * kFrames);
    spatial::test::EarSignals ears;
    // The bed is reused for each block. Just the driven channel is overwritten, so the others keep
    // their initial zeros.
    std::vector<float> bed (channels * kFrames), out (2 * kFrames);
    for (std::size_t b = 0; b < blocks; ++b)
    {
        for (std::size_t f = 0; f < kFrames; ++f)
            bed[f * channels + channel] = noise[b * kFrames + f];
        // Each block is read back before the next is added, so the length of the run isn't bounded
        // by the queue's capacity.
        EXPECT_EQ (surround.AddInterleavedBuffer (bed.data(), channels, kFrames), kFrames);
        EXPECT_EQ (surround.GetInterleavedStereoOutput (out.data(), kFrames), kFrames);
        if (b >= spatial::test::kRampBlocks)
            ears.Append (out);
    }
    return ears;
}

// Energy in decibels, so that a tolerance is a ratio: 0.5 dB allows about 12 percent more energy,
// whatever the loudness.
double EarLevelDb (const std::vector<double>& ear)
{
    return 10.0 * std::log10 (spatial::test::Energy (ear));
}

// Every bed channel is heard as a sound object at its loudspeaker's nominal direction, front and back, side and
// top: the same level at each ear and the same interaural time as an object placed there. The directions are
// the formats' loudspeaker layouts, written out here (WAV channel order), so a swapped pair fails.
TEST (SurroundRenderer, EveryBedChannelHasTheLevelsAndTimeOfItsNominalDirection)
{
    // Angles in degrees; positive azimuth is to the left, and positive elevation is up.
    struct Direction
    {
        const char* name;
        double azimuth;
        double elevation;
    };
    const std::vector<Direction> fivePointOne { { "L", 30, 0 },   { "R", -30, 0 }, { "C", 0, 0 },
                                                { "LFE", 0, 0 },  { "Ls", 110, 0 }, { "Rs", -110, 0 } };
    const std::vector<Direction> sevenPointOne { { "L", 30, 0 },    { "R", -30, 0 },  { "C", 0, 0 },
                                                 { "LFE", 0, 0 },   { "Lb", 150, 0 }, { "Rb", -150, 0 },
                                                 { "Ls", 90, 0 },   { "Rs", -90, 0 } };
    // The twelve-channel layout is the eight-channel one with four top channels appended, which
    // puts those at indices 8 to 11. The order matters, because a position in the list is used as
    // the channel index.
    auto sevenPointOnePointFour = sevenPointOne;
    for (const Direction top : { Direction { "Ltf", 45, 45 }, Direction { "Rtf", -45, 45 },
                                 Direction { "Ltb", 135, 45 }, Direction { "Rtb", -135, 45 } })
        sevenPointOnePointFour.push_back (top);
    const std::vector<std::pair<int, const std::vector<Direction>*>> formats {
        { 2, &fivePointOne }, { 3, &sevenPointOne }, { 10, &sevenPointOnePointFour }
    };

    constexpr std::size_t kBlocks = 24;
    for (const auto& [format, directions] : formats)
    {
        std::vector<int> times;
        for (std::size_t channel = 0; channel < directions->size(); ++channel)
        {
            const auto& d = (*directions)[channel];
            const auto heard = HearBedChannel (format, directions->size(), channel, kBlocks);
            // A new reference for each direction, so nothing left over from the previous one can
            // colour the comparison.
            const auto reference = spatial::test::MakeRenderer (2, kFrames, kRate);
            const auto expected = spatial::test::RenderFromDirection (*reference, d.azimuth, kFrames, kBlocks,
                                                                       d.elevation);
            const auto time = spatial::test::TimeDifference (heard);
            times.push_back (time);
            EXPECT_NEAR (time, spatial::test::TimeDifference (expected), 1) << "format " << format << " " << d.name;
            EXPECT_NEAR (EarLevelDb (heard.left), EarLevelDb (expected.left), 0.5) << "format " << format << " " << d.name;
            EXPECT_NEAR (EarLevelDb (heard.right), EarLevelDb (expected.right), 0.5)
                << "format " << format << " " << d.name;
        }
        // Centre and LFE ahead: no interaural time; the side channels lie further round than the back ones.
        EXPECT_EQ (times[2], 0) << "format " << format;
        EXPECT_EQ (times[3], 0) << "format " << format;
        // The six-channel format has no entries 6 and 7, so reading them would run past the end of
        // `times`. Magnitudes are compared because left and right times have opposite signs.
        if (format != 2)
        {
            EXPECT_GT (std::abs (times[6]), std::abs (times[4]) + 5) << "format " << format << ": Ls beyond Lb";
            EXPECT_GT (std::abs (times[7]), std::abs (times[5]) + 5) << "format " << format << ": Rs beyond Rb";
        }
    }
}

TEST (SurroundRenderer, AmbisonicFormatsCarryTheirStereoPair)
{
    // Format 7: first-order field (silent) then a stereo pair whose left channel plays.
    const auto out = RenderNoiseIn (7, 6, 4, 8 * kFrames);
    // Noise between -0.5 and 0.5 has a mean square of 1/12, so 2048 frames carry about 170 before
    // any gain; a floor of 1 rules out near silence.
    EXPECT_GT (Energy (out, 0), 1.0);
    // The right ear must be at least 90 dB below the left, so the pair goes to the output without
    // crossing over as a spatial source would.
    EXPECT_LT (Energy (out, 1), 1e-9 * Energy (out, 0));

    const auto field = RenderNoiseIn (4, 4, 0, 8 * kFrames); // omnidirectional: both ears alike
    EXPECT_NEAR (Energy (field, 0) / Energy (field, 1), 1.0, 0.2);
}

// Compares the first block of two new renderers sample by sample. Since the gain is set before any
// input, a fade from full to half gain within that block would fail.
TEST (SurroundRenderer, MasterGainScalesEveryBlock)
{
    auto render = [] (float gain) {
        SurroundRenderer surround (1, kFrames, kRate);
        surround.SetMasterGain (gain);
        const auto bed = spatial::test::Interleave (spatial::test::Sine (kFrames, 1000.0, 0.5, kRate),
                                                    std::vector<float> (kFrames, 0.0f));
        surround.AddInterleavedBuffer (bed.data(), 2, kFrames);
        std::vector<float> out (2 * kFrames);
        surround.GetInterleavedStereoOutput (out.data(), kFrames);
        return out;
    };
    const auto full = render (1.0f);
    const auto half = render (0.5f);
    for (std::size_t i = 0; i < full.size(); ++i)
        ASSERT_FLOAT_EQ (half[i], 0.5f * full[i]);
}

// The float interleaved run is the reference, and a second renderer gets the same signal as planar
// int16 on the way in and out.
TEST (SurroundRenderer, Int16AndPlanarFormsMatchTheFloatForm)
{
    const auto left = spatial::test::Sine (kFrames, 500.0, 0.5, kRate);
    const auto right = spatial::test::Sine (kFrames, 900.0, 0.25, kRate);

    SurroundRenderer a (1, kFrames, kRate);
    const auto bed = spatial::test::Interleave (left, right);
    a.AddInterleavedBuffer (bed.data(), 2, kFrames);
    std::vector<float> reference (2 * kFrames);
    a.GetInterleavedStereoOutput (reference.data(), kFrames);

    SurroundRenderer b (1, kFrames, kRate);
    std::vector<std::int16_t> l16 (kFrames), r16 (kFrames);
    for (std::size_t i = 0; i < kFrames; ++i)
    {
        // The cast cuts toward zero, so 0.5 becomes 16383 rather than 16383.5. Such losses on
        // input and output are why the comparison allows three int16 steps.
        l16[i] = static_cast<std::int16_t> (left[i] * 32767.0f);
        r16[i] = static_cast<std::int16_t> (right[i] * 32767.0f);
    }
    const std::int16_t* in[2] = { l16.data(), r16.data() };
    EXPECT_EQ (b.AddPlanarBuffer (in, 2, kFrames), kFrames);
    std::vector<std::int16_t> outL (kFrames), outR (kFrames);
    std::int16_t* out[2] = { outL.data(), outR.data() };
    EXPECT_EQ (b.GetPlanarStereoOutput (out, kFrames), kFrames);
    for (std::size_t i = 0; i < kFrames; ++i)
    {
        ASSERT_NEAR (outL[i] / 32767.0f, reference[2 * i], 3.0f / 32767.0f) << i;
        ASSERT_NEAR (outR[i] / 32767.0f, reference[2 * i + 1], 3.0f / 32767.0f) << i;
    }
}
} // namespace
