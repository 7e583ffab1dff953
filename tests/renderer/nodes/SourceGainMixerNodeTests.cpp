// The source node, the gain node, the two mixers and the stereo panner.
#include "NodeTestSupport.h"
#include "../graph/WarningCapture.h"

#include "renderer/nodes/BufferedSourceNode.h"
#include "renderer/nodes/GainMixerNode.h"
#include "renderer/nodes/GainNode.h"
#include "renderer/nodes/MixerNode.h"
#include "renderer/nodes/StereoMixingPannerNode.h"

#include <gtest/gtest.h>

#include <cmath>

namespace spatial
{
namespace
{
using namespace test;

// The ramp tests lean on this length: a full ramp of 2048 frames is 2048 / 256 = 8 blocks, a
// quarter step of 512 frames is 2.
constexpr std::size_t kBlock = 256;

TEST (BufferedSourceNode, PublishesEachHandedInBlockOnce)
{
    auto source = std::make_shared<BufferedSourceNode> (7, 2, kBlock);
    auto sink = std::make_shared<SinkNode>();
    Connect (sink, source);

    EXPECT_TRUE (sink->ReadInputs().empty()) << "nothing handed in yet";

    source->GetInputBuffer()->GetChannel (0)[0] = 0.5f;
    // Asking for the input buffer again before the sink has read does not queue a second block:
    // the 0.25 written below replaces the 0.5.
    auto* buffer = source->GetInputBuffer();
    buffer->GetChannel (0)[0] = 0.25f;
    // A wrong id on purpose. The published buffer must carry the 7 given to the constructor,
    // whatever the caller stamped on it.
    buffer->SetSourceId (-1);
    const auto& first = sink->ReadInputs();
    ASSERT_EQ (first.size(), 1u);
    EXPECT_EQ (first[0], buffer);
    EXPECT_EQ (first[0]->GetChannel (0)[0], 0.25f) << "handed in twice: published once, with the second content";
    EXPECT_EQ (first[0]->GetSourceId(), 7);
    EXPECT_EQ (first[0]->GetChannelCount(), 2u);

    EXPECT_TRUE (sink->ReadInputs().empty()) << "not fed in this block";
}

// Members are built in the order they stand, so the settings and the record exist before the node
// that reads them. The input holds 1.0 everywhere, so an output sample is the gain itself.
class GainNodeTest : public ::testing::Test
{
protected:
    RendererSettings settings { 2, kBlock, 48000 };
    // Refers into the parameter map of `settings`, so a test changes the target gain by writing
    // here between two passes. It must not be used once record 3 is removed.
    SourceParameters& record = settings.GetSourceParametersMap().Add (3);
    AudioBuffer input = ConstantBuffer (1, kBlock, 1.0f, 3);
    // The first 1 is the number of feeds; the rest goes to the GainNode constructor. The id 3 has
    // to match the record and the input, and the Direct kind reads `attenuations[1]`, the slot
    // these tests write.
    NodeUnderTest<GainNode> gain { 1, 3, std::size_t { 1 }, AttenuationKind::Direct, settings };

    void SetUp() override { gain.Feed().next = &input; }
};

TEST_F (GainNodeTest, UnityJumpsAtOnceThenPassesTheSourceBufferItself)
{
    record.attenuations[1] = 1.0f;
    const AudioBuffer* first = gain.Pass();
    ASSERT_NE (first, nullptr);
    EXPECT_NE (first, &input) << "the first block is a copy in the node's own buffer";
    EXPECT_EQ (first->GetChannel (0)[0], 1.0f);
    EXPECT_EQ (first->GetSourceId(), 3);
    // With the gain settled at unity there is nothing to compute, so the node hands on the input
    // pointer without a copy.
    EXPECT_EQ (gain.Pass(), &input);
}

TEST_F (GainNodeTest, RampsFromOneToZeroOver2048FramesThenPublishesNothing)
{
    record.attenuations[1] = 1.0f;
    // Two passes bring the node to a settled gain of 1: the first jumps there, the second passes
    // the input through. The ramp below then starts at exactly 1.
    gain.Pass();
    gain.Pass();
    record.attenuations[1] = 0.0f;
    std::size_t frame = 0;
    for (int block = 0; block < 8; ++block)
    {
        const AudioBuffer* out = gain.Pass();
        ASSERT_NE (out, nullptr) << block;
        for (std::size_t i = 0; i < kBlock; ++i, ++frame)
        {
            // `frame` runs on across blocks, so a ramp that restarted or skipped at a block border
            // would fail. Frame 0 still has gain 1, frame 256 has 0.875 and the last one, 2047,
            // has 1 / 2048, about 0.0005.
            const double expected = 1.0 - static_cast<double> (frame) / 2048.0;
            ASSERT_NEAR (out->GetChannel (0)[i], expected, 2e-4) << "frame " << frame;
        }
    }
    EXPECT_EQ (gain.Pass(), nullptr) << "target and gain both below 0.001";
}

// The slope is fixed, not the duration: 0.25 of the range at 1 / 2048 per frame takes 0.25 * 2048
// = 512 frames.
TEST_F (GainNodeTest, AQuarterStepTakes512Frames)
{
    record.attenuations[1] = 1.0f;
    gain.Pass();
    gain.Pass();
    record.attenuations[1] = 0.75f;
    const AudioBuffer* out = gain.Pass();
    ASSERT_NE (out, nullptr);
    // Last frame of the first ramp block: 1 - 255 / 2048 is about 0.8755. The second block ends at
    // 1 - 511 / 2048, about 0.7505, one step short of the target.
    EXPECT_NEAR (out->GetChannel (0)[kBlock - 1], 1.0 - 255.0 / 2048.0, 1e-5);
    out = gain.Pass();
    EXPECT_NEAR (out->GetChannel (0)[kBlock - 1], 1.0 - 511.0 / 2048.0, 1e-5);
    // Compared exactly: once the ramp is over, the gain is the target itself and not a sum of
    // steps with rounding left in it.
    EXPECT_EQ (gain.Pass()->GetChannel (0)[0], 0.75f);
}

TEST_F (GainNodeTest, ASourceWithoutRecordWarnsAndPublishesNothing)
{
    settings.GetSourceParametersMap().Remove (3);
    // Has to exist before the pass, which is what raises the warning.
    WarningCapture warnings;
    EXPECT_EQ (gain.Pass(), nullptr);
    EXPECT_NE (warnings.GetText().find ("Could not find source parameters"), std::string::npos);
}

TEST (GainMixerNode, MixesEachSourceWithItsOwnAttenuationAndCanBeMuted)
{
    RendererSettings settings (2, kBlock, 48000);
    settings.GetSourceParametersMap().Add (1).attenuations[2] = 0.5f;
    settings.GetSourceParametersMap().Add (2).attenuations[2] = 0.25f;
    auto a = ConstantBuffer (1, kBlock, 1.0f, 1);
    auto b = ConstantBuffer (1, kBlock, 2.0f, 2);
    // No record has id 99. At 100 per sample, even a small share of this source would spoil the
    // expected sum of 1.0.
    auto unknown = ConstantBuffer (1, kBlock, 100.0f, 99);
    NodeUnderTest<GainMixerNode> mixer (3, AttenuationKind::Reflections, settings, std::size_t { 1 });
    mixer.Feed (0).next = &a;
    mixer.Feed (1).next = &b;
    mixer.Feed (2).next = &unknown;

    const AudioBuffer* out = mixer.Pass();
    ASSERT_NE (out, nullptr);
    EXPECT_FLOAT_EQ (out->GetChannel (0)[10], 0.5f * 1.0f + 0.25f * 2.0f) << "the source without record is left out";

    mixer.node->SetMute (true);
    EXPECT_EQ (mixer.Pass(), nullptr);
    EXPECT_EQ (mixer.Pass(), nullptr);
    // One audible and two muted passes make 3: mute withholds the output but still pulls the
    // inputs, so sources do not fall behind.
    EXPECT_EQ (mixer.Feed (0).processed, 3) << "everything upstream keeps processing";

    mixer.node->SetMute (false);
    out = mixer.Pass();
    ASSERT_NE (out, nullptr);
    // Checked at frame 0, so unmuting takes effect at once, without a fade.
    EXPECT_FLOAT_EQ (out->GetChannel (0)[0], 1.0f);
    EXPECT_FALSE (mixer.node->Prune()) << "mixing nodes are never finished";
}

TEST (MixerNode, PublishesNothingWithoutInputAndTheSumOfEnabledChannelsWithOne)
{
    RendererSettings settings (2, kBlock, 48000);
    NodeUnderTest<MixerNode> mixer (2, settings, std::size_t { 2 });
    EXPECT_EQ (mixer.Pass(), nullptr);
    EXPECT_EQ (mixer.node->GetOutput(), nullptr);

    auto stereo = ConstantBuffer (2, kBlock, 0.5f, 1);
    // The channel keeps its samples of 0.5; only the flag tells the mixer to skip it, hence the 0
    // expected in output channel 1.
    stereo[1].SetEnabled (false);
    mixer.Feed (0).next = &stereo;
    const AudioBuffer* out = mixer.Pass();
    ASSERT_NE (out, nullptr);
    EXPECT_EQ (out, mixer.node->GetOutput());
    EXPECT_EQ (out->GetChannel (0)[3], 0.5f);
    EXPECT_EQ (out->GetChannel (1)[3], 0.0f);

    // Four channels meet a mixer of two. Channel 0 sums to 0.5 + 0.25 = 0.75, channel 1 gets 0.25
    // alone because the stereo input's second channel is disabled.
    auto other = ConstantBuffer (4, kBlock, 0.25f, 2);
    mixer.Feed (1).next = &other;
    out = mixer.Pass();
    EXPECT_EQ (out->GetChannel (0)[3], 0.75f);
    EXPECT_EQ (out->GetChannel (1)[3], 0.25f) << "only the channels both have";

    // With both feeds silent again, the sum of the earlier block must not be published a second
    // time.
    mixer.Feed (0).next = nullptr;
    mixer.Feed (1).next = nullptr;
    EXPECT_EQ (mixer.Pass(), nullptr);
}

TEST (StereoMixingPannerNode, PansByDirectionAsTheListenerSeesIt)
{
    struct Case
    {
        const char* name;
        Position source;
        Orientation head;
        float left, right;
    };
    // cos 45 = sin 45 = 0.7071, the half-angle terms of a 90 degree turn; the orientation takes w
    // first, then x, y, z.
    const float s = std::sqrt (0.5f);
    // Ahead is -z and left is -x. The two gains add up to 1 in each case, at distances of 2 and 3
    // alike, so the panner applies direction and no distance loss.
    const Case cases[] = {
        { "ahead", Position (0, 0, -2), Orientation(), 0.5f, 0.5f },
        { "at +90 degrees", Position (-2, 0, 0), Orientation(), 1.0f, 0.0f },
        { "at -90 degrees", Position (2, 0, 0), Orientation(), 0.0f, 1.0f },
        { "straight up", Position (0, 3, 0), Orientation(), 0.5f, 0.5f },
        // The head turned 90 degrees to the left (about +y): a source ahead in the world is now on the right.
        { "head turned left", Position (0, 0, -2), Orientation (s, 0, s, 0), 0.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        // Settings and panner are made anew for each case, so frame 0 shows that case's gains with
        // nothing carried over from the one before.
        RendererSettings settings (2, kBlock, 48000);
        settings.SetHeadRotation (c.head);
        settings.GetSourceParametersMap().Add (5).position = c.source;
        auto input = ConstantBuffer (1, kBlock, 1.0f, 5);
        NodeUnderTest<StereoMixingPannerNode> panner (1, settings);
        panner.Feed().next = &input;
        const AudioBuffer* out = panner.Pass();
        ASSERT_NE (out, nullptr) << c.name;
        EXPECT_NEAR (out->GetChannel (0)[0], c.left, 1e-5) << c.name;
        EXPECT_NEAR (out->GetChannel (1)[0], c.right, 1e-5) << c.name;
    }
}

TEST (StereoMixingPannerNode, LeavesOutASourceWithoutRecord)
{
    RendererSettings settings (2, kBlock, 48000);
    auto input = ConstantBuffer (1, kBlock, 1.0f, 5);
    NodeUnderTest<StereoMixingPannerNode> panner (1, settings);
    panner.Feed().next = &input;
    EXPECT_EQ (panner.Pass(), nullptr);
}
} // namespace
} // namespace spatial
