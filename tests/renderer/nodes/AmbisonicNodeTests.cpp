// The ambisonic encoder, the two rotators, the mono node and the binaural decoder with its filter sets.
#include "NodeTestSupport.h"
#include "../graph/WarningCapture.h"

#include "renderer/hrir/HrirAssets.h"
#include "renderer/nodes/AmbisonicBinauralDecoderNode.h"
#include "renderer/nodes/AmbisonicMixingEncoderNode.h"
#include "renderer/nodes/FoaRotatorNode.h"
#include "renderer/nodes/HoaRotatorNode.h"
#include "renderer/nodes/MonoFromSoundfieldNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace spatial
{
namespace
{
using namespace test;

constexpr std::size_t kBlock = 256;
constexpr int kRate = 48000;
const std::string kOrder1Asset = "WAV/DefaultHead/SH/sh_hrir_order_1.wav";

// First-order ACN/SN3D gains of a direction, straight from the definition.
std::vector<double> FirstOrderGains (double azimuth, double elevation)
{
    // The order is W, Y, Z, X. A source on the left, azimuth pi/2 and elevation 0, gives 1, 1, 0,
    // 0 and one straight ahead gives 1, 0, 0, 1.
    return { 1.0, std::sin (azimuth) * std::cos (elevation), std::sin (elevation),
             std::cos (azimuth) * std::cos (elevation) };
}

TEST (AmbisonicMixingEncoderNode, EncodesEachSourceAtItsDirectionRelativeToTheHead)
{
    struct Case
    {
        const char* name;
        Position source;
        Position head;
        double azimuth, elevation;
    };
    const double quarter = std::numbers::pi / 2;
    const Case cases[] = {
        { "ahead", Position (0, 0, -3), Position(), 0, 0 },
        { "left", Position (-3, 0, 0), Position(), quarter, 0 },
        { "right", Position (3, 0, 0), Position(), -quarter, 0 },
        { "above", Position (0, 2, 0), Position(), 0, quarter },
        { "left of a moved head", Position (1, 0, -2), Position (2, 0, -2), quarter, 0 },
    };
    // One table made for order 3 serves the first-order encoders below as well as the third-order
    // one in the next test.
    const ShEncodingTable table (3);
    for (const auto& c : cases)
    {
        RendererSettings settings (2, kBlock, kRate);
        settings.SetHeadPosition (c.head);
        settings.GetSourceParametersMap().Add (4).position = c.source;
        auto input = ConstantBuffer (1, kBlock, 0.5f, 4);
        NodeUnderTest<AmbisonicMixingEncoderNode> encoder (1, settings, &table, 1);
        encoder.Feed().next = &input;
        const AudioBuffer* out = encoder.Pass();
        ASSERT_NE (out, nullptr) << c.name;
        ASSERT_EQ (out->GetChannelCount(), 4u);
        const auto gains = FirstOrderGains (c.azimuth, c.elevation);
        // Frame 0 is compared on purpose: a new source has to start at its target gains. A ramp up
        // from zero would leave this frame near silence.
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_NEAR (out->GetChannel (k)[0], 0.5 * gains[k], 1e-3) << c.name << " channel " << k
                                                                       << ": full gain from the first sample";
    }
}

TEST (AmbisonicMixingEncoderNode, AMovingSourceRampsAndAnEncoderWithoutSourcesStays)
{
    RendererSettings settings (2, kBlock, kRate);
    auto& record = settings.GetSourceParametersMap().Add (4);
    record.position = Position (0, 0, -3);
    const ShEncodingTable table (3);
    auto input = ConstantBuffer (1, kBlock, 1.0f, 4);
    // No record exists for source 8. Its buffer must not keep source 4 from being encoded, nor
    // change the 16 output channels of order 3.
    auto unknown = ConstantBuffer (1, kBlock, 1.0f, 8);
    NodeUnderTest<AmbisonicMixingEncoderNode> encoder (2, settings, &table, 3);
    encoder.Feed (0).next = &input;
    encoder.Feed (1).next = &unknown;
    ASSERT_NE (encoder.Pass(), nullptr);
    EXPECT_EQ (encoder.Pass()->GetChannelCount(), 16u);

    record.position = Position (-3, 0, 0); // X falls from 1 to 0 at 1/2048 per frame
    const AudioBuffer* out = encoder.Pass();
    // One block covers 256 of the 2048 ramp frames, so X ends near 0.875 and Y near 0.125. One
    // step is about 0.0005, so the tolerance of 0.002 leaves room for the last frame being a step
    // short.
    EXPECT_NEAR (out->GetChannel (3)[kBlock - 1], 1.0 - 256.0 / 2048.0, 2e-3);
    EXPECT_NEAR (out->GetChannel (1)[kBlock - 1], 256.0 / 2048.0, 2e-3);

    // With both inputs silent the encoder publishes nothing, yet Prune must still report false so
    // that the node stays in place for sources that come later.
    encoder.Feed (0).next = nullptr;
    encoder.Feed (1).next = nullptr;
    EXPECT_EQ (encoder.Pass(), nullptr);
    EXPECT_FALSE (encoder.node->Prune());
}

// The extra arguments follow the source id and the settings in the rotator's constructor: none for
// the first-order rotator, the order for the other one. The channel count must match that order, 9
// for 2 and 16 for 3.
template <typename Rotator, typename... Args>
void ExpectRotatorBasics (std::size_t channels, Args... args)
{
    RendererSettings settings (2, kBlock, kRate);
    settings.GetSourceParametersMap().Add (2);
    auto input = ConstantBuffer (channels, kBlock, 0.5f, 2);
    NodeUnderTest<Rotator> rotator (1, 2, settings, args...);
    rotator.Feed().next = &input;
    // Comparing addresses rather than samples proves that no copy is made when there is nothing to
    // rotate.
    EXPECT_EQ (rotator.Pass(), &input) << "identity: the very same buffer";

    // The input keeps arriving, so the null result below can only come from the missing record.
    // The capture starts after the first pass and therefore holds just the warning of the second.
    settings.GetSourceParametersMap().Remove (2);
    WarningCapture warnings;
    EXPECT_EQ (rotator.Pass(), nullptr);
    EXPECT_NE (warnings.GetText().find ("Could not find source parameters"), std::string::npos);
}

TEST (RotatorNodes, PassTheInputThroughAtIdentityAndNothingWithoutRecord)
{
    ExpectRotatorBasics<FoaRotatorNode> (4);
    ExpectRotatorBasics<HoaRotatorNode> (9, 2);
    ExpectRotatorBasics<HoaRotatorNode> (16, 3);
}

// A field holding a source straight ahead, turned by the source's 90-degree turn to the left, ends up on the left;
// the head turning the same way brings it back ahead.
TEST (RotatorNodes, TurnTheFieldBySourceRotationSeenFromTheHead)
{
    const float s = std::sqrt (0.5f);
    // A turn by 90 degrees about +y has cos 45 and sin 45 degrees, both sqrt(0.5), as its w and y
    // parts. It carries the forward direction -z to -x, which is left.
    const Orientation quarterLeft (s, 0, s, 0);
    for (const int order : { 1, 2, 3 })
    {
        RendererSettings settings (2, kBlock, kRate);
        settings.GetSourceParametersMap().Add (2).rotation = quarterLeft;
        const auto channels = static_cast<std::size_t> ((order + 1) * (order + 1));
        AudioBuffer ahead (channels, kBlock);
        ahead.SetSourceId (2);
        const auto gains = FirstOrderGains (0, 0);
        // Only the four first-order channels are filled, for the higher orders too, and only those
        // are checked. A rotation never mixes channels of different orders, so their result does
        // not depend on the rest.
        for (std::size_t k = 0; k < 4; ++k)
            for (float& v : ahead[k])
                v = static_cast<float> (gains[k]);

        // The node type depends on the order at run time, which the NodeUnderTest template cannot
        // express, so feed, rotator and sink are wired by hand here.
        std::shared_ptr<ProcessingNode> node;
        if (order == 1)
            node = std::make_shared<FoaRotatorNode> (2, settings);
        else
            node = std::make_shared<HoaRotatorNode> (2, settings, order);
        auto feed = std::make_shared<FeedNode>();
        auto sink = std::make_shared<SinkNode>();
        Connect (node, feed);
        Connect (sink, node);
        feed->next = &ahead;
        const AudioBuffer* out = nullptr;
        // Only the last of four blocks is read, at its frame 100, which is 868 frames after the
        // start. The checks therefore pin the settled rotation and say nothing about how the first
        // blocks get there.
        for (int block = 0; block < 4; ++block)
            out = sink->ReadInputs().front();
        ASSERT_NE (out, &ahead) << order;
        EXPECT_NEAR (out->GetChannel (0)[100], 1.0f, 1e-4) << order;
        EXPECT_NEAR (out->GetChannel (1)[100], 1.0f, 1e-3) << order << ": Y, left";
        EXPECT_NEAR (out->GetChannel (3)[100], 0.0f, 1e-3) << order << ": X, ahead";
        EXPECT_EQ (out->GetSourceId(), 2);

        settings.SetHeadRotation (quarterLeft);
        // Again only the fourth block counts: by then the relative rotation has to be back at
        // identity, where the rotator hands on its input buffer itself.
        for (int block = 0; block < 4; ++block)
            out = sink->ReadInputs().front();
        EXPECT_EQ (out, &ahead) << order << ": head and source turned alike need no rotation";
    }
}

TEST (MonoFromSoundfieldNode, CopiesChannelZeroUnscaled)
{
    RendererSettings settings (2, kBlock, kRate);
    AudioBuffer field (9, kBlock);
    for (std::size_t i = 0; i < kBlock; ++i)
    {
        field[0][i] = std::sin (0.1f * static_cast<float> (i));
        // Channel 1 is far louder than the sine in channel 0, so any leakage from it into the mono
        // output would break the exact comparison below.
        field[1][i] = 5.0f;
    }
    NodeUnderTest<MonoFromSoundfieldNode> mono (1, 6, settings);
    mono.Feed().next = &field;
    const AudioBuffer* out = mono.Pass();
    ASSERT_NE (out, nullptr);
    EXPECT_EQ (out->GetChannelCount(), 1u);
    EXPECT_EQ (out->GetSourceId(), 6);
    for (std::size_t i = 0; i < kBlock; ++i)
        ASSERT_EQ (out->GetChannel (0)[i], field[0][i]);
}

// The declaration order matters: the decoder takes the settings, the engine and the converter by
// reference or pointer, so they are built before it and, as members are destroyed in reverse,
// outlive it.
class DecoderNodeTest : public ::testing::Test
{
protected:
    RendererSettings settings { 2, kBlock, kRate };
    FftEngine engine { kBlock };
    RateConverter converter;
    NodeUnderTest<AmbisonicBinauralDecoderNode> decoder { 1, settings, 1, kOrder1Asset, &engine, &converter };
    AudioBuffer input { 4, kBlock };

    void SetUp() override
    {
        for (std::size_t i = 0; i < kBlock; ++i)
        {
            // Channels 0 and 1 carry different signals, so that the two sides of the loudspeaker
            // downmix differ and a swap of left and right would show.
            input[0][i] = std::sin (0.05f * static_cast<float> (i));
            input[1][i] = 0.5f * std::cos (0.02f * static_cast<float> (i));
        }
    }

    // An independent built-in set, run over the same blocks as the node's binaural decodes.
    std::unique_ptr<ShBinauralDecoder> MakeReferenceSet()
    {
        const auto hrirs = LoadShHrirsFromAsset (kOrder1Asset, kRate, &converter);
        return std::make_unique<ShBinauralDecoder> (*hrirs, kBlock, &engine);
    }
};

TEST_F (DecoderNodeTest, PublishesNothingUntilInputThenOneTailBlock)
{
    ASSERT_TRUE (decoder.node->IsReady());
    // Two empty passes before the first input show that the tail block depends on earlier input
    // and not merely on the input being absent.
    EXPECT_EQ (decoder.Pass(), nullptr);
    EXPECT_EQ (decoder.Pass(), nullptr);
    decoder.Feed().next = &input;
    EXPECT_NE (decoder.Pass(), nullptr);
    decoder.Feed().next = nullptr;
    const AudioBuffer* tail = decoder.Pass();
    ASSERT_NE (tail, nullptr);
    double energy = 0;
    // The input is gone, so energy above zero can only come from what the filters kept of the
    // block before. An empty but published buffer would fail.
    for (const float v : (*tail)[0])
        energy += double (v) * v;
    EXPECT_GT (energy, 0.0) << "the filters' tail of the last block";
    EXPECT_EQ (decoder.Pass(), nullptr);
    EXPECT_EQ (decoder.Pass(), nullptr);
}

TEST_F (DecoderNodeTest, LoudspeakerModeWritesTheTwoChannelDownmixAndSendsNoTail)
{
    AudioBuffer constant = ConstantBuffer (4, kBlock, 0.0f, -1);
    for (std::size_t i = 0; i < kBlock; ++i)
    {
        constant[0][i] = 1.0f;
        constant[1][i] = 0.5f;
    }
    // The mode is set before this second node is built, so its very first block is the plain
    // downmix with no fade from the binaural path.
    settings.SetLoudspeakerMode (true);
    NodeUnderTest<AmbisonicBinauralDecoderNode> speakers (1, settings, 1, kOrder1Asset, &engine, &converter);
    speakers.Feed().next = &constant;
    const AudioBuffer* out = speakers.Pass();
    ASSERT_NE (out, nullptr);
    // Half the sum and half the difference of channels 0 and 1: (1 + 0.5) / 2 = 0.75 on the left
    // and (1 - 0.5) / 2 = 0.25 on the right.
    EXPECT_FLOAT_EQ (out->GetChannel (0)[17], 0.75f);
    EXPECT_FLOAT_EQ (out->GetChannel (1)[17], 0.25f);
    speakers.Feed().next = nullptr;
    EXPECT_EQ (speakers.Pass(), nullptr) << "no tail after loudspeaker blocks";
}

TEST_F (DecoderNodeTest, AModeChangeCrossfadesItsBlockBothWays)
{
    auto reference = MakeReferenceSet();
    AudioBuffer binaural (2, kBlock);
    AudioBuffer speakers (2, kBlock);
    MidSideToStereo (input, &speakers);
    decoder.Feed().next = &input;

    // A first block goes through both the node and the reference so that they enter the mode
    // change with the same filter history.
    decoder.Pass();
    reference->Process (input, &binaural);

    settings.SetLoudspeakerMode (true);
    const AudioBuffer* out = decoder.Pass();
    // The node still needs a binaural decode of this block to fade out from, so the reference
    // processes it too.
    reference->Process (input, &binaural);
    for (std::size_t k = 0; k < 2; ++k)
        for (std::size_t i = 0; i < kBlock; ++i)
        {
            // The incoming signal's weight is 0 at frame 0, 0.5 at frame 128 and 255/256 at the
            // last frame. Full weight is only reached with the next block.
            const double rising = double (i) / kBlock;
            ASSERT_NEAR (out->GetChannel (k)[i], speakers[k][i] * rising + binaural[k][i] * (1 - rising), 1e-5)
                << "on, channel " << k << " frame " << i;
        }
    // The reference sits this block out, because it follows only the blocks in which the node
    // decodes binaurally.
    out = decoder.Pass();
    for (std::size_t i = 0; i < kBlock; ++i)
        ASSERT_EQ (out->GetChannel (0)[i], speakers[0][i]) << "the next block is the downmix alone";

    settings.SetLoudspeakerMode (false);
    out = decoder.Pass();
    // On the way back the binaural signal is the one fading in, so this block is decoded by both
    // again and the weights swap roles.
    reference->Process (input, &binaural);
    for (std::size_t k = 0; k < 2; ++k)
        for (std::size_t i = 0; i < kBlock; ++i)
        {
            const double rising = double (i) / kBlock;
            ASSERT_NEAR (out->GetChannel (k)[i], binaural[k][i] * rising + speakers[k][i] * (1 - rising), 1e-5)
                << "off, channel " << k << " frame " << i;
        }
}

TEST_F (DecoderNodeTest, AChangeWhileNoInputArrivesTakesEffectWithoutCrossfade)
{
    settings.SetLoudspeakerMode (true);
    // This pass without input comes after the change and before any sound. The next block must
    // then equal the downmix exactly from frame 0, where a crossfade would still be all binaural.
    EXPECT_EQ (decoder.Pass(), nullptr);
    decoder.Feed().next = &input;
    const AudioBuffer* out = decoder.Pass();
    AudioBuffer speakers (2, kBlock);
    MidSideToStereo (input, &speakers);
    for (std::size_t i = 0; i < kBlock; ++i)
        ASSERT_EQ (out->GetChannel (1)[i], speakers[1][i]);
}

TEST_F (DecoderNodeTest, FilterSetsSwitchAtTheNextBlock)
{
    auto* node = decoder.node.get();
    EXPECT_EQ (node->GetActiveDecoder(), node->GetBuiltInDecoder());
    // A refused switch has to leave the active set alone, which is checked after all the failed
    // attempts.
    EXPECT_FALSE (node->UsePersonalDecoder()) << "no personal set yet";
    for (std::size_t slot = 0; slot < 4; ++slot)
        EXPECT_FALSE (node->UseVariantDecoder (slot)) << "nothing fills the variant slots";
    EXPECT_EQ (node->GetActiveDecoder(), node->GetBuiltInDecoder());

    // A personal set whose omnidirectional filter is a unit impulse: both ears hear channel 0 unchanged.
    AudioBuffer impulse (4, 64);
    impulse[0][0] = 1.0f;
    ASSERT_TRUE (node->InstallPersonalDecoder (std::make_unique<ShBinauralDecoder> (impulse, impulse, kBlock, &engine)));
    decoder.Feed().next = &input;
    // One block goes through the built-in set before the switch. The block after it must equal
    // channel 0 from its first frame, so no tail of the built-in filters may spill into it.
    decoder.Pass();
    ASSERT_TRUE (node->UsePersonalDecoder());
    const AudioBuffer* out = decoder.Pass();
    for (std::size_t i = 0; i < kBlock; ++i)
    {
        ASSERT_NEAR (out->GetChannel (0)[i], input[0][i], 1e-5) << i;
        ASSERT_NEAR (out->GetChannel (1)[i], input[0][i], 1e-5) << i;
    }
    // This form of the constructor takes one filter set instead of a separate one for each ear.
    // The install is refused because the personal set is the active one at this point.
    EXPECT_FALSE (node->InstallPersonalDecoder (std::make_unique<ShBinauralDecoder> (impulse, kBlock, &engine)))
        << "the active set is never replaced";
    // Going back to the built-in set frees the personal slot at once: the install below succeeds
    // without a pass in between.
    node->UseBuiltInDecoder();
    EXPECT_EQ (node->GetActiveDecoder(), node->GetBuiltInDecoder());
    EXPECT_TRUE (node->InstallPersonalDecoder (std::make_unique<ShBinauralDecoder> (impulse, kBlock, &engine)));
}

TEST_F (DecoderNodeTest, AMissingOrMisshapenAssetLeavesTheNodeWithoutFilters)
{
    struct Case
    {
        int order;
        std::string asset;
    };
    // The second case names a file that exists but holds first-order filters, 4 channels, where
    // order 2 needs 9.
    for (const auto& c : { Case { 1, "WAV/DefaultHead/SH/missing.wav" }, Case { 2, kOrder1Asset } })
    {
        NodeUnderTest<AmbisonicBinauralDecoderNode> bad (1, settings, c.order, c.asset, &engine, &converter);
        EXPECT_FALSE (bad.node->IsReady()) << c.asset;
        EXPECT_EQ (bad.node->GetActiveDecoder(), nullptr);
        // The field has the right channel count for the requested order, 4 or 9, so the null
        // result comes from the absent filters and not from a mismatched input.
        AudioBuffer field (static_cast<std::size_t> ((c.order + 1) * (c.order + 1)), kBlock);
        bad.Feed().next = &field;
        EXPECT_EQ (bad.Pass(), nullptr) << c.asset;
    }
}

TEST (DecoderNodes, EveryBuiltInAssetMakesADecoderAtCommonRates)
{
    // An asset file has a single sample rate, so at least two of these three rates differ from it
    // and the filters must still load.
    for (const int rate : { 44100, 48000, 96000 })
    {
        const RendererSettings settings (2, 128, rate);
        FftEngine engine (128);
        RateConverter converter;
        for (int order = 1; order <= 3; ++order)
        {
            const AmbisonicBinauralDecoderNode node (settings, order,
                                                     "WAV/DefaultHead/SH/sh_hrir_order_" + std::to_string (order)
                                                         + ".wav",
                                                     &engine, &converter);
            EXPECT_TRUE (node.IsReady()) << rate << " order " << order;
            // The expected channel counts are 4, 9 and 16 for orders 1, 2 and 3.
            EXPECT_EQ (node.GetBuiltInDecoder()->GetChannelCount(), static_cast<std::size_t> ((order + 1) * (order + 1)));
        }
    }
}
} // namespace
} // namespace spatial
