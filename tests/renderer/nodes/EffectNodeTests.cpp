// The occlusion, near-field, reflections and reverb nodes.
#include "NodeTestSupport.h"
#include "../graph/WarningCapture.h"

#include "renderer/nodes/NearFieldEffectNode.h"
#include "renderer/nodes/OcclusionNode.h"
#include "renderer/nodes/ReflectionsNode.h"
#include "renderer/nodes/ReverbNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace spatial
{
namespace
{
using namespace test;

constexpr std::size_t kBlock = 256;

TEST (OcclusionNode, PassesTheInputOnUncopiedWithNothingToFilter)
{
    RendererSettings settings (2, kBlock, 48000);
    settings.GetSourceParametersMap().Add (1).position = Position (1, 0, -2);
    auto input = ConstantBuffer (1, kBlock, 0.5f, 1);
    NodeUnderTest<OcclusionNode> occlusion (1, 1, settings);
    occlusion.Feed().next = &input;
    // Without occlusion or directivity the node returns the input's own address. The second pass
    // checks that the first left no filter state that would force a copy.
    EXPECT_EQ (occlusion.Pass(), &input);
    EXPECT_EQ (occlusion.Pass(), &input);
}

TEST (OcclusionNode, SmoothsAnOcclusionStepOverBlocks)
{
    RendererSettings settings (2, kBlock, 48000);
    auto& record = settings.GetSourceParametersMap().Add (1);
    record.position = Position (0, 0, -2);
    auto input = ConstantBuffer (1, kBlock, 1.0f, 1);
    NodeUnderTest<OcclusionNode> occlusion (1, 1, settings);
    occlusion.Feed().next = &input;
    // A block without occlusion comes first, so the smoothing below starts from 0.
    occlusion.Pass();

    record.occlusionIntensity = 1.0f;
    // Each block closes a quarter of the gap to the target 1: 0.25, then 0.25 + 0.75 / 4 = 0.4375,
    // then 0.4375 + 0.5625 / 4 = 0.578125.
    for (const double smoothed : { 0.25, 0.4375, 0.578125 })
    {
        const AudioBuffer* out = occlusion.Pass();
        EXPECT_NE (out, &input);
        EXPECT_EQ (out->GetSourceId(), 1);
        EXPECT_FLOAT_EQ (occlusion.node->GetSmoothedOcclusion(), static_cast<float> (smoothed));
        // For the first block, 1.25 to the fourth power is about 2.4414, which gives a coefficient
        // of 1 - 0.4096 = 0.5904.
        EXPECT_NEAR (occlusion.node->GetLowpassCoefficient(), 1.0 - 1.0 / std::pow (1.0 + smoothed, 4), 1e-6);
    }
}

TEST (OcclusionNode, DirectivityAwayFromTheListenerDarkensWithoutOcclusion)
{
    RendererSettings settings (2, kBlock, 48000);
    auto& record = settings.GetSourceParametersMap().Add (1);
    record.position = Position (0, 0, -2); // faces -z, away from the listener at the origin
    // An alpha of 0.5 weighs the omnidirectional and the figure-of-eight part equally. Straight
    // behind the source the cosine is -1 and 0.5 - 0.5 leaves a gain of 0.
    record.directivityAlpha = 0.5f;
    auto input = ConstantBuffer (1, kBlock, 1.0f, 1);
    NodeUnderTest<OcclusionNode> occlusion (1, 1, settings);
    occlusion.Feed().next = &input;
    EXPECT_NE (occlusion.Pass(), &input);
    EXPECT_NEAR (occlusion.node->GetLowpassCoefficient(), 1.0, 1e-6) << "a cardioid's null faces the listener";

    record.rotation = Orientation (0, 0, 1, 0); // turned round: now it faces the listener
    // The input comes back uncopied in the very next block, so directivity, unlike occlusion, is
    // not smoothed over blocks.
    EXPECT_EQ (occlusion.Pass(), &input);
}

// The record is a reference into the settings' map, so the settings must be declared before it,
// and it must not be used once a test has removed source 1.
struct NearField
{
    RendererSettings settings;
    SourceParameters& record;
    AudioBuffer input;
    NodeUnderTest<NearFieldEffectNode> node;

    explicit NearField (int rate)
        : settings (2, kBlock, rate), record (settings.GetSourceParametersMap().Add (1)),
          input (ConstantBuffer (1, kBlock, 0.0f, 1)), node (1, 1, settings)
    {
        node.Feed().next = &input;
    }
};

TEST (NearFieldEffectNode, ACloseSourceOnTheLeftGoesFullyLeft)
{
    NearField f (48000);
    f.record.position = Position (-0.05f, 0, 0);
    f.record.nearFieldGain = 1.0f;
    ASSERT_NE (f.node.Pass(), nullptr);
    EXPECT_NEAR (f.node.node->GetPanGains()[0], 1.0f, 1e-5);
    EXPECT_NEAR (f.node.node->GetPanGains()[1], 0.0f, 1e-5);
}

TEST (NearFieldEffectNode, FarOrNegativeGainsRampDownThenPublishNothing)
{
    // Each round starts with the effect fully on and ends it differently: by moving the source to
    // 1 m while the gain stays 1, by a negative gain, or by NaN, which has to act like no gain.
    for (const float gain : { 1.0f, -1.0f, std::numeric_limits<float>::quiet_NaN() })
    {
        NearField f (48000);
        f.record.position = Position (-0.05f, 0, 0);
        f.record.nearFieldGain = 1.0f;
        f.node.Pass();
        f.record.nearFieldGain = gain;
        // Comparing with 1 is false for -1 and for NaN, so only the first round moves the source.
        if (gain == 1.0f)
            f.record.position = Position (-1.0f, 0, 0);
        // The left gain is already exactly 1 after a single block, so the effect starts at its
        // target and only the way down below is ramped.
        EXPECT_EQ (f.node.node->GetPanGains()[0], 1.0f);
        int published = 0;
        // The limit of 100 ends the loop if the node never falls silent. The expected count is
        // 2048 / 256 = 8 blocks.
        while (f.node.Pass() != nullptr && published < 100)
            ++published;
        EXPECT_EQ (published, 2048 / static_cast<int> (kBlock)) << gain << ": 2048 frames of ramp, then nothing";
        EXPECT_EQ (f.node.node->GetPanGains()[0], 0.0f);
        EXPECT_EQ (f.node.Pass(), nullptr);
    }
}

TEST (NearFieldEffectNode, BinauralSourcesAreDelayedToMatchTheBinauralPath)
{
    struct Case
    {
        int rate;
        bool binaural;
        std::size_t firstSoundingFrame;
    };
    // The delay is a fixed time rather than a fixed number of frames: 31 frames at 48000 scale to
    // 31 * 44100 / 48000 = 28.5 at 44100, of which 28 are used. Sources that are not binaural get
    // no delay.
    for (const Case c : { Case { 48000, true, 31 }, Case { 44100, true, 28 }, Case { 48000, false, 0 } })
    {
        NearField f (c.rate);
        f.record.position = Position (-0.05f, 0, 0);
        f.record.nearFieldGain = 1.0f;
        f.record.binaural = c.binaural;
        f.input[0][0] = 1.0f; // an impulse
        const AudioBuffer* out = f.node.Pass();
        ASSERT_NE (out, nullptr);
        // The block size stands for "nothing found" and also keeps the loop running. The first
        // nonzero frame replaces it and ends the search.
        std::size_t first = kBlock;
        for (std::size_t i = 0; i < kBlock && first == kBlock; ++i)
            if (out->GetChannel (0)[i] != 0.0f)
                first = i;
        EXPECT_EQ (first, c.firstSoundingFrame) << c.rate << (c.binaural ? " binaural" : " panned");
        EXPECT_EQ (out->GetChannel (1)[first], 0.0f) << "right gain 0";
    }
}

TEST (NearFieldEffectNode, ASourceWithoutRecordPublishesNothing)
{
    NearField f (48000);
    // From here on the fixture's record member refers to an entry that is no longer in the map, so
    // only the node is used.
    f.settings.GetSourceParametersMap().Remove (1);
    WarningCapture warnings;
    EXPECT_EQ (f.node.Pass(), nullptr);
    EXPECT_NE (warnings.GetText().find ("Could not find source parameters"), std::string::npos);
}

class ReflectionsNodeTest : public ::testing::Test
{
protected:
    RendererSettings settings { 2, kBlock, 48000 };
    AudioBuffer input = ConstantBuffer (1, kBlock, 0.5f, -1);
    NodeUnderTest<ReflectionsNode> reflections { 1, settings };

    ReflectionProperties Room() const
    {
        ReflectionProperties room;
        room.roomDimensions[0] = 4;
        room.roomDimensions[1] = 3;
        room.roomDimensions[2] = 5;
        for (float& c : room.wallCoefficients)
            c = 0.8f;
        return room;
    }
};

TEST_F (ReflectionsNodeTest, NeverUpdatedItSendsNoTailButRendersInput)
{
    // This pass has neither a room nor input, so there is no tail to send. The input below is then
    // rendered although Update was never called.
    EXPECT_EQ (reflections.Pass(), nullptr);
    EXPECT_EQ (reflections.node->GetTailFrames(), 0u);
    reflections.Feed().next = &input;
    const AudioBuffer* out = reflections.Pass();
    ASSERT_NE (out, nullptr);
    EXPECT_EQ (out->GetChannelCount(), 4u);
}

TEST_F (ReflectionsNodeTest, UpdatesOnRoomOrHeadChangesButNotOnGainOrTinyMoves)
{
    auto room = Room();
    settings.SetReflectionProperties (room);
    // The stored properties change only when Update hands new ones over, so the stored gain shows
    // below whether a handover took place.
    reflections.node->Update();
    EXPECT_EQ (reflections.node->GetStoredProperties().wallCoefficients[0], 0.8f);

    room.gain = 0.7f;
    settings.SetReflectionProperties (room);
    reflections.node->Update();
    // The new gain 0.7 stays pending in the settings, and the next accepted change of any kind
    // will carry it along.
    EXPECT_EQ (reflections.node->GetStoredProperties().gain, 0.0f) << "a gain-only change is not handed over";

    settings.SetHeadPosition (Position (1e-6f, -1e-6f, 1e-6f));
    reflections.node->Update();
    EXPECT_EQ (reflections.node->GetStoredProperties().gain, 0.0f) << "moves of 1e-6 do not count";

    // The new y lies 2e-6 from the starting position and 3e-6 from the last one, so it counts as a
    // move measured from either.
    settings.SetHeadPosition (Position (0, 2e-6f, 0));
    reflections.node->Update();
    EXPECT_EQ (reflections.node->GetStoredProperties().gain, 0.7f) << "a move of 2e-6 does";

    // A changed cutoff is enough for a handover, and the new gain travels with it.
    room.cutoffFrequency = 3000.0f;
    room.gain = 0.1f;
    settings.SetReflectionProperties (room);
    reflections.node->Update();
    EXPECT_EQ (reflections.node->GetStoredProperties().gain, 0.1f);
}

TEST_F (ReflectionsNodeTest, RingsOnForItsTailLengthAfterTheInputStops)
{
    settings.SetReflectionProperties (Room());
    reflections.node->Update();
    const std::size_t tail = reflections.node->GetTailFrames();
    // A tail longer than one block makes the count below meaningful: the node has to keep track of
    // it over several passes.
    ASSERT_GT (tail, kBlock);
    reflections.Feed().next = &input;
    reflections.Pass();
    reflections.Feed().next = nullptr;
    std::size_t blocks = 0;
    while (reflections.Pass() != nullptr)
        ++blocks;
    // The division rounds up, as a partly filled last block is still published: a tail of 600
    // frames would take (600 + 255) / 256 = 3 blocks.
    EXPECT_EQ (blocks, (tail + kBlock - 1) / kBlock);
}

class ReverbNodeTest : public ::testing::Test
{
protected:
    RendererSettings settings { 2, kBlock, 48000 };
    FftEngine engine { kBlock };
    AudioBuffer input = ConstantBuffer (1, kBlock, 0.0f, -1);

    void SetUp() override
    {
        // An impulse every 16 frames puts 16 of them in a block.
        for (std::size_t i = 0; i < kBlock; i += 16)
            input[0][i] = 0.5f;
    }

    void SetReverb (float rt60, float gain)
    {
        ReverbProperties reverb;
        for (float& t : reverb.rt60)
            t = rt60;
        reverb.gain = gain;
        settings.SetReverbProperties (reverb);
    }
};

TEST_F (ReverbNodeTest, DefaultPropertiesGiveNoTail)
{
    NodeUnderTest<ReverbNode> reverb (1, settings, &engine);
    EXPECT_EQ (reverb.Pass(), nullptr);
    EXPECT_EQ (reverb.node->GetTailLengthFrames(), 0u);
    reverb.Feed().next = &input;
    EXPECT_NE (reverb.Pass(), nullptr);
    reverb.Feed().next = nullptr;
    // With a reverb time of 0 the output ends together with the input, without the single extra
    // block that the binaural decoder sends.
    EXPECT_EQ (reverb.Pass(), nullptr);
}

TEST_F (ReverbNodeTest, EachUpdateClosesOneSecondsShareOfWhatIsLeft)
{
    // The node is built before the reverb is set, so it starts from the default properties, all
    // zero, and the ramp toward the target begins with the first Update in the loop.
    NodeUnderTest<ReverbNode> reverb (1, settings, &engine);
    SetReverb (1.0f, 0.5f);
    const double rampBlocks = 48000.0 / 256.0;
    ASSERT_EQ (rampBlocks, 187.5);
    double expected = 0;
    for (int block = 0; block < 5; ++block)
    {
        reverb.node->Update();
        reverb.Pass();
        // Each Update starts a new one-second ramp from the current values, and one block then
        // covers 1 / 187.5 of what is left: 0.005333 after the first block, 0.010638 after the
        // second. Updating every block thus approaches the target ever more slowly.
        expected += (1.0 - expected) / rampBlocks;
        EXPECT_NEAR (reverb.node->GetCurrentProperties().rt60[3], expected, 1e-6) << block;
        EXPECT_NEAR (reverb.node->GetCurrentProperties().gain, 0.5 * expected, 1e-6) << block;
    }
    EXPECT_EQ (reverb.node->GetCurrentProperties().rt60[0], reverb.node->GetCurrentProperties().rt60[3]);
}

TEST_F (ReverbNodeTest, WithoutUpdatesARampRunsOnWithFixedStepsAndTheTailLastsTheLongestRt60)
{
    SetReverb (0.5f, 0.8f);
    NodeUnderTest<ReverbNode> reverb (1, settings, &engine); // the constructor's update takes the target
    reverb.Feed().next = &input;
    // One second is 187.5 blocks, so the ramp ends within block 188. The values must then equal
    // the target exactly, with no rounding error left from the steps.
    for (int block = 0; block < 188; ++block)
        ASSERT_NE (reverb.Pass(), nullptr);
    EXPECT_EQ (reverb.node->GetCurrentProperties().rt60[8], 0.5f);
    EXPECT_EQ (reverb.node->GetCurrentProperties().gain, 0.8f);
    EXPECT_EQ (reverb.node->GetTailLengthFrames(), 24000u);

    reverb.Feed().next = nullptr;
    int tailBlocks = 0;
    while (reverb.Pass() != nullptr && tailBlocks < 1000)
        ++tailBlocks;
    // A tail of 0.5 * 48000 = 24000 frames fills 93.75 blocks, which rounds up to 94.
    EXPECT_EQ (tailBlocks, 94);
}

TEST_F (ReverbNodeTest, ReverbTimesAreTakenWithinZeroToThirtySeconds)
{
    ReverbProperties reverb;
    // Too large a time and infinity become 30, while a negative time and NaN become 0.
    reverb.rt60[0] = 45.0f;
    reverb.rt60[1] = -2.0f;
    reverb.rt60[2] = std::numeric_limits<float>::quiet_NaN();
    reverb.rt60[3] = std::numeric_limits<float>::infinity();
    reverb.gain = 1.0f;
    settings.SetReverbProperties (reverb);
    NodeUnderTest<ReverbNode> node (1, settings, &engine);
    // The ramp needs 188 blocks, so 200 are enough for it to finish. It advances even though no
    // input is ever connected.
    for (int block = 0; block < 200; ++block)
        node.Pass();
    const auto& current = node.node->GetCurrentProperties();
    EXPECT_EQ (current.rt60[0], 30.0f);
    EXPECT_EQ (current.rt60[1], 0.0f);
    EXPECT_EQ (current.rt60[2], 0.0f);
    EXPECT_EQ (current.rt60[3], 30.0f);
    // The tail follows the longest time after limiting, so the infinite entry still gives a finite
    // 1440000 frames.
    EXPECT_EQ (node.node->GetTailLengthFrames(), 30u * 48000u);
}
} // namespace
} // namespace spatial
