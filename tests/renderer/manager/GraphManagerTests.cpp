// The fixed graph, the chain of each kind of source, removal, room-effect switching and the sound of the whole.
#include "AllocationCounter.h"
#include "../graph/WarningCapture.h"

#include "renderer/effects/SourceGains.h"
#include "renderer/manager/GraphManager.h"
#include "renderer/nodes/FoaRotatorNode.h"
#include "renderer/nodes/HoaRotatorNode.h"
#include "renderer/settings/RendererConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <memory>
#include <set>
#include <vector>

namespace spatial
{
namespace
{
using test::WarningCapture;

// Frames per pass, about 5.3 ms at 48000 Hz.
constexpr std::size_t kBlock = 256;

// Nodes and connections that the sink reaches.
struct GraphShape
{
    // A node counts once, however many paths lead to it, while each connection counts separately.
    std::size_t nodes = 0;
    std::size_t connections = 0;
};

// Depth-first walk from an input port towards the sources. A template, so that it takes the sink's
// port as well as a processing node's port.
template <typename Port>
void Walk (const Port& port, std::set<const Node*>& seen, GraphShape& shape)
{
    // Added before the check for known nodes, so a second path to a node still counts as a
    // connection. No port is counted twice, because a node's port is walked only when the node is
    // first seen.
    shape.connections += port.Count();
    for (std::size_t i = 0; i < port.Count(); ++i)
    {
        const Node& node = port.GetUpstreamNode (i);
        if (! seen.insert (&node).second)
            continue;
        ++shape.nodes;
        // A node that is not a ProcessingNode has no input port to follow, so the walk ends there.
        if (const auto* processing = dynamic_cast<const ProcessingNode*> (&node))
            Walk (processing->GetInputPort(), seen, shape);
    }
}

// Sees only what the sink can reach: a removed chain drops out of the count as soon as it is
// unlinked, even while its nodes are still alive.
GraphShape ShapeOf (const GraphManager& graph)
{
    std::set<const Node*> seen;
    // Starts at one node for the sink itself, which the walk never meets as an upstream node.
    GraphShape shape { 1, 0 };
    Walk (graph.GetSinkNode().GetInputPort(), seen, shape);
    return shape;
}

// The node that connection `i` of a processing node reads.
const Node& Upstream (const Node& node, std::size_t i)
{
    // The cast to a reference throws std::bad_cast if the node is not a processing node, so a
    // wrong assumption about the graph fails the test at once.
    return dynamic_cast<const ProcessingNode&> (node).GetInputPort().GetUpstreamNode (i);
}

// Gives each test new settings and a new graph. The order of the members matters: the graph is
// built from the settings, and `fixed` is measured on the graph before a test adds a source.
// Destruction runs the other way, so the graph goes before the settings it was given.
class GraphManagerTest : public ::testing::Test
{
protected:
    RendererSettings settings { 2, kBlock, 48000 };
    GraphManager graph { settings };
    const GraphShape fixed = ShapeOf (graph);

    SourceParameters& AddRecord (int id, const Position& position)
    {
        auto& record = settings.GetSourceParametersMap().Add (id);
        record.position = position;
        return record;
    }

    // Recomputes the gains of each source record from the current settings. Tests call it before
    // ProcessGraph, after positions or room properties have been set.
    void UpdateGains()
    {
        settings.GetSourceParametersMap().ForEach ([this] (SourceParameters* p) {
            UpdateSourceGains (settings.GetMasterGain(), settings.GetReflectionProperties().gain,
                               settings.GetReverbProperties().gain, settings.GetHeadPosition(), p);
        });
    }
};

TEST_F (GraphManagerTest, AFreshGraphIsCompleteAndRendersNothing)
{
    EXPECT_TRUE (graph.IsComplete());
    EXPECT_EQ (fixed.nodes, 16u) << "sink, stereo mixer, 3 x (encoder, mixer, decoder), panner, 2 x 2 room nodes";
    // One fewer than the nodes: each node except the sink feeds exactly one other, so the fixed
    // graph is a tree.
    EXPECT_EQ (fixed.connections, 15u);
    EXPECT_EQ (graph.GetMaxAmbisonicChannels(), 16u);
    EXPECT_TRUE (graph.GetRoomEffectsEnabled());
    ASSERT_EQ (graph.GetDecoderNodes().size(), 3u);
    for (int order = 1; order <= 3; ++order)
        EXPECT_TRUE (graph.GetDecoderNodes().at (order)->IsReady());
    // Several passes, because an empty graph must stay silent and not only begin so.
    for (int pass = 0; pass < 3; ++pass)
    {
        graph.ProcessGraph();
        EXPECT_EQ (graph.GetStereoOutput(), nullptr);
    }
}

TEST_F (GraphManagerTest, EachKindOfSourceHooksInItsOwnChain)
{
    struct Case
    {
        const char* name;
        std::function<void (GraphManager&, int)> add;
        std::size_t nodes;
        std::size_t connections;
    };
    // The last two numbers are what a source adds to the fixed graph. The room-effects-only source
    // adds one node and two connections, so it feeds two of the fixed nodes directly.
    const Case cases[] = {
        { "Stereo Panning", [] (GraphManager& g, int id) { g.AddSoundObjectSource (id, 1, false, true); }, 4, 7 },
        { "Binaural Low Quality", [] (GraphManager& g, int id) { g.AddSoundObjectSource (id, 1, true, true); }, 4, 7 },
        { "Binaural Medium Quality", [] (GraphManager& g, int id) { g.AddSoundObjectSource (id, 2, true, true); }, 4, 7 },
        { "Binaural High Quality", [] (GraphManager& g, int id) { g.AddSoundObjectSource (id, 3, true, true); }, 4, 7 },
        { "Room Effects Only", [] (GraphManager& g, int id) { g.AddSoundObjectSource (id, 1, false, false); }, 1, 2 },
        { "ambisonic, 4 channels", [] (GraphManager& g, int id) { g.AddAmbisonicSource (id, 4); }, 4, 6 },
        { "ambisonic, 9 channels", [] (GraphManager& g, int id) { g.AddAmbisonicSource (id, 9); }, 4, 6 },
        { "ambisonic, 16 channels", [] (GraphManager& g, int id) { g.AddAmbisonicSource (id, 16); }, 4, 6 },
        { "stereo", [] (GraphManager& g, int id) { g.AddStereoSource (id); }, 2, 2 },
    };
    int id = 0;
    for (const auto& c : cases)
    {
        c.add (graph, id);
        const auto shape = ShapeOf (graph);
        EXPECT_EQ (shape.nodes, fixed.nodes + c.nodes) << c.name;
        EXPECT_EQ (shape.connections, fixed.connections + c.connections) << c.name;
        // The next case gets a new id. The shape must be back to the fixed one straight after the
        // removal, with no call to ReleaseRetiredSources.
        graph.RemoveSource (id++);
        EXPECT_EQ (ShapeOf (graph).nodes, fixed.nodes) << c.name;
        EXPECT_EQ (ShapeOf (graph).connections, fixed.connections) << c.name;
    }
}

TEST_F (GraphManagerTest, AnAmbisonicSourceIsRotatedIntoTheMixerOfItsOrder)
{
    struct Case
    {
        std::size_t channels;
        int order;
        bool firstOrder;
    };
    // A full set of order n has (n + 1) squared channels, so 4, 9 and 16 channels belong to orders
    // 1, 2 and 3.
    for (const Case c : { Case { 4, 1, true }, Case { 9, 2, false }, Case { 16, 3, false } })
    {
        graph.AddAmbisonicSource (7, c.channels);
        // A decoder's first input is the mixer of its order, which is where the source's rotator
        // has to appear.
        const Node& mixer = Upstream (*graph.GetDecoderNodes().at (c.order), 0);
        const auto& port = dynamic_cast<const ProcessingNode&> (mixer).GetInputPort();
        const auto inputsWithoutSource = std::size_t (c.order == 1 ? 2 : 1); // encoder (and reflections)
        ASSERT_EQ (port.Count(), inputsWithoutSource + 1) << c.channels;
        bool found = false;
        for (std::size_t i = 0; i < port.Count(); ++i)
        {
            const Node& input = port.GetUpstreamNode (i);
            if (c.firstOrder)
                found = found || dynamic_cast<const FoaRotatorNode*> (&input) != nullptr;
            else
                found = found || dynamic_cast<const HoaRotatorNode*> (&input) != nullptr;
        }
        EXPECT_TRUE (found) << c.channels;
        // Frees id 7 for the next case and takes its rotator out of the mixer again.
        graph.RemoveSource (7);
    }
}

TEST_F (GraphManagerTest, RemovingASourceUnlinksItsChainAndFreesItWhenReleased)
{
    graph.AddSoundObjectSource (3, 2, true, true);
    // A second source of the same kind, to show that removing one leaves the other's four nodes
    // linked.
    graph.AddSoundObjectSource (4, 2, true, true);
    auto* input = graph.GetSourceInputBuffer (3);
    ASSERT_NE (input, nullptr);
    EXPECT_EQ (input->GetChannelCount(), 1u);

    WarningCapture warnings;
    graph.RemoveSource (3);
    EXPECT_EQ (warnings.GetText(), "");
    EXPECT_EQ (graph.GetSourceCount(), 1u);
    EXPECT_EQ (ShapeOf (graph).nodes, fixed.nodes + 4);
    EXPECT_EQ (graph.GetSourceInputBuffer (3), nullptr);
    // The whole text is this one message, which comes from the lookup just above; the removal
    // itself was silent.
    EXPECT_EQ (warnings.GetText(), "Source node 3 not found");

    // Cleared so that the next check sees only the message of the second removal.
    warnings.Clear();
    graph.RemoveSource (3);
    EXPECT_EQ (warnings.GetText(), "Source node 3 not found") << "a second removal only warns";
    EXPECT_EQ (ShapeOf (graph).nodes, fixed.nodes + 4);
    graph.ReleaseRetiredSources();
    // The graph must still run once the chain is gone, with source 4 left in place.
    graph.ProcessGraph();
}

TEST_F (GraphManagerTest, AChainIsDestroyedWhenReleasedNeverByTheRemovalItself)
{
    // Builds the chain without linking it, so the test can watch its nodes before handing it over.
    auto chain = graph.MakeSoundObjectChain (9, 1, true, true);
    // Weak pointers show whether a node is alive without keeping it alive themselves.
    std::vector<std::weak_ptr<Node>> watches;
    watches.emplace_back (chain->source);
    for (const auto& node : chain->nodes)
        watches.emplace_back (node);
    ASSERT_EQ (watches.size(), 4u);
    // Ownership moves into the graph here, so from now on the test holds no strong pointer that
    // could delay the destruction.
    ASSERT_TRUE (graph.LinkSource (std::move (chain)));
    graph.ProcessGraph();

    const std::size_t heapOperations = tessary::test::CountHeapOperations ([&] { graph.RemoveSource (9); });
    EXPECT_EQ (heapOperations, 0u);
    for (const auto& watch : watches)
        EXPECT_FALSE (watch.expired()) << "nothing freed during the removal";
    graph.ReleaseRetiredSources();
    // All four watches must expire on release. A strong pointer left in a port or a list of the
    // graph would keep its node alive and fail here.
    for (const auto& watch : watches)
        EXPECT_TRUE (watch.expired()) << "the whole chain, and only it, is gone";
    EXPECT_EQ (ShapeOf (graph).nodes, fixed.nodes);
    for (int order = 1; order <= 3; ++order)
        EXPECT_TRUE (graph.GetDecoderNodes().at (order)->IsReady());
}

// The edges of the audio thread's side: a chain refused at the source limit keeps its record, and chains keep
// retiring however long nobody releases them; neither touches the heap, and releasing frees them all.
TEST_F (GraphManagerTest, RefusedAndRetiredChainsNeverTouchTheHeapOnTheAudioThread)
{
    auto& records = settings.GetSourceParametersMap();
    std::vector<std::unique_ptr<SourceChain>> chains;
    std::vector<std::weak_ptr<Node>> refusedSources;
    // 1700 is well above the limit of 512, so ids 512 to 1699 will be refused. The chains are
    // built here, outside the counted parts, because building them allocates.
    for (int id = 0; id < 1700; ++id)
    {
        chains.push_back (graph.MakeStereoChain (id));
        if (id >= static_cast<int> (kMaxSourceCount))
            refusedSources.emplace_back (chains.back()->source);
    }

    std::size_t linked = 0;
    // Passing the record map lets LinkSource insert the record when it accepts the chain. A
    // refused chain must not leave a record behind, which the size of the map checks below.
    const auto linking = tessary::test::CountHeapOperations ([&] {
        for (auto& chain : chains)
            linked += graph.LinkSource (std::move (chain), &records) ? 1 : 0;
    });
    EXPECT_EQ (linking, 0u) << "1700 links, 1188 of them refused";
    EXPECT_EQ (linked, kMaxSourceCount);
    EXPECT_EQ (records.GetSize(), kMaxSourceCount);

    // Extract takes the record out of the map and hands it to RemoveSource, so it is not destroyed
    // during the counted removal.
    const auto removing = tessary::test::CountHeapOperations ([&] {
        for (int id = 0; id < static_cast<int> (kMaxSourceCount); ++id)
            graph.RemoveSource (id, records.Extract (id));
    });
    EXPECT_EQ (removing, 0u) << "512 removals on top of 1188 retired chains, nothing released";
    EXPECT_EQ (graph.GetSourceCount(), 0u);
    // Refused chains wait for the release like removed ones; freeing them inside LinkSource would
    // have been a heap operation.
    for (const auto& watch : refusedSources)
        ASSERT_FALSE (watch.expired());

    graph.ReleaseRetiredSources();
    for (const auto& watch : refusedSources)
        ASSERT_TRUE (watch.expired());
    EXPECT_EQ (ShapeOf (graph).nodes, fixed.nodes);
}

TEST_F (GraphManagerTest, AddingAnIdAgainReplacesItsSource)
{
    graph.AddSoundObjectSource (1, 3, true, true);
    graph.AddStereoSource (1);
    EXPECT_EQ (graph.GetSourceCount(), 1u);
    // Only the stereo chain's two nodes remain; the four of the earlier sound object are unlinked.
    EXPECT_EQ (ShapeOf (graph).nodes, fixed.nodes + 2);
    // Two channels show that the id now leads to the stereo source, as a sound object's input has
    // one.
    EXPECT_EQ (graph.GetSourceInputBuffer (1)->GetChannelCount(), 2u);
}

TEST_F (GraphManagerTest, ASourceNotFedLeavesOnlyTails)
{
    AddRecord (1, Position (0, 0, -2));
    graph.AddSoundObjectSource (1, 3, true, true);
    UpdateGains();
    // The only input of this test. The buffer is not fetched again, so the later passes get
    // nothing new from this source.
    graph.GetSourceInputBuffer (1)->GetChannel (0)[0] = 1.0f;
    graph.ProcessGraph();
    ASSERT_NE (graph.GetStereoOutput(), nullptr);
    graph.ProcessGraph();
    EXPECT_NE (graph.GetStereoOutput(), nullptr) << "the decoder's tail";
    graph.ProcessGraph();
    // Once the tail has ended the output is null, not a buffer of zeros.
    EXPECT_EQ (graph.GetStereoOutput(), nullptr);
}

TEST_F (GraphManagerTest, RoomEffectsCanBeSwitchedOffAndRingOut)
{
    ReverbProperties reverb;
    // A short reverberation, so that the tail ends well within the limit on the ringing loop.
    for (float& t : reverb.rt60)
        t = 0.1f;
    reverb.gain = 0.5f;
    settings.SetReverbProperties (reverb);
    AddRecord (2, Position (0, 0, -2));
    // With both flags false the source has no direct path, so what reaches the output comes
    // through the room effects.
    graph.AddSoundObjectSource (2, 1, false, false);

    const auto feedAndRender = [this] {
        UpdateGains();
        // The room nodes are updated only while enabled, but the source is fed in either case.
        // That shows it is the switch, not a lack of input, that ends the sound.
        if (graph.GetRoomEffectsEnabled())
        {
            graph.UpdateReflections();
            graph.UpdateReverb();
        }
        graph.GetSourceInputBuffer (2)->GetChannel (0)[0] = 1.0f;
        graph.ProcessGraph();
        return graph.GetStereoOutput();
    };
    // 20 blocks are 5120 frames, about 107 ms, slightly longer than the reverberation time of 0.1
    // s.
    for (int block = 0; block < 20; ++block)
        EXPECT_NE (feedAndRender(), nullptr) << block;

    graph.EnableRoomEffects (false);
    EXPECT_FALSE (graph.GetRoomEffectsEnabled());
    int ringing = 0;
    // The cap of 1000 blocks, about 5.3 s, stops the loop from running for ever if the tail does
    // not end.
    while (feedAndRender() != nullptr && ringing < 1000)
        ++ringing;
    EXPECT_GT (ringing, 0);
    EXPECT_LT (ringing, 1000) << "the tail ends while the sends stay muted";

    graph.EnableRoomEffects (true);
    // Output must return in the very first block after switching on again.
    EXPECT_NE (feedAndRender(), nullptr);
}

TEST_F (GraphManagerTest, LinksNoMoreSourcesThanItHasRoomFor)
{
    for (int id = 0; id < static_cast<int> (kMaxSourceCount); ++id)
        ASSERT_TRUE (graph.LinkSource (graph.MakeStereoChain (id))) << id;
    WarningCapture warnings;
    EXPECT_FALSE (graph.LinkSource (graph.MakeStereoChain (9999)));
    EXPECT_NE (warnings.GetText().find ("dropping source 9999"), std::string::npos);
    EXPECT_EQ (graph.GetSourceCount(), kMaxSourceCount);
    // A full graph that has just refused a source must still be able to run a pass.
    graph.ProcessGraph();
}

// Left/right energy and arrival of one sound object rendered through the whole graph.
struct EarSignals
{
    double leftEnergy = 0, rightEnergy = 0;
    /** Lag in frames by which the right ear follows the left (the peak of their cross-correlation). */
    int rightLag = 0;
};

// Interaural time differences live below about 1.5 kHz: four one-pole low-passes at 1 kHz, the same for both
// ears, so their relative timing is kept.
std::vector<float> LowPassed (std::vector<float> ear)
{
    // The pole of a one-pole filter, exp(-2 pi fc / fs), here about 0.877. Weighting the input by
    // 1 - a keeps the gain at 1 for slow signals.
    const double a = std::exp (-2.0 * std::numbers::pi * 1000.0 / 48000.0);
    for (int pass = 0; pass < 4; ++pass)
    {
        // Each pass starts again from silence, so the filter state of one pass does not leak into
        // the next.
        double y = 0;
        for (float& v : ear)
        {
            y = (1 - a) * v + a * y;
            v = static_cast<float> (y);
        }
    }
    return ear;
}

// Slides the right ear against the left and returns the shift that matches best. If the left peaks
// at frame 100 and the right at 129, the result is 29.
int CrossCorrelationPeak (const std::vector<float>& leftEar, const std::vector<float>& rightEar)
{
    const auto left = LowPassed (leftEar);
    const auto right = LowPassed (rightEar);
    int best = 0;
    // Below 0, so the first lag is accepted even when its sum is 0. Two silent ears therefore give
    // -48, not a 0 that could pass for balance.
    double bestValue = -1;
    // 48 frames are 1 ms at 48000 Hz, wider than the delay of about 0.6 ms expected between the
    // ears.
    for (int lag = -48; lag <= 48; ++lag)
    {
        double sum = 0;
        for (std::size_t i = 0; i < left.size(); ++i)
        {
            // Signed, because a negative lag points before the start for the first frames; pairs
            // outside the signal are left out.
            const auto j = static_cast<long> (i) + lag;
            if (j >= 0 && j < static_cast<long> (right.size()))
                sum += double (left[i]) * right[static_cast<std::size_t> (j)];
        }
        if (sum > bestValue)
        {
            bestValue = sum;
            best = lag;
        }
    }
    return best;
}

// Renders one binaural source through its own settings and graph, so no filter state passes from
// one call to another. Four blocks, 1024 frames, leave room for the tail after the impulse.
EarSignals RenderImpulse (int order, const Position& position)
{
    RendererSettings settings (2, kBlock, 48000);
    GraphManager graph (settings);
    auto& record = settings.GetSourceParametersMap().Add (1);
    record.position = position;
    graph.AddSoundObjectSource (1, order, true, true);
    std::vector<float> left, right;
    for (int block = 0; block < 4; ++block)
    {
        // Zero gains for reflections and reverb leave only the direct path, as room sound would
        // blur the difference between the ears.
        UpdateSourceGains (1.0f, 0.0f, 0.0f, settings.GetHeadPosition(), &record);
        auto* input = graph.GetSourceInputBuffer (1);
        // The input is fetched and cleared in each block, so the source is fed silence after the
        // impulse, not left unfed.
        input->Clear();
        if (block == 0)
            (*input)[0][0] = 1.0f;
        graph.ProcessGraph();
        const AudioBuffer* out = graph.GetStereoOutput();
        for (std::size_t i = 0; i < kBlock; ++i)
        {
            // A null output is recorded as zeros, so later blocks keep their place in time.
            left.push_back (out != nullptr ? (*out)[0][i] : 0.0f);
            right.push_back (out != nullptr ? (*out)[1][i] : 0.0f);
        }
    }
    EarSignals ears;
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        ears.leftEnergy += double (left[i]) * left[i];
        ears.rightEnergy += double (right[i]) * right[i];
    }
    ears.rightLag = CrossCorrelationPeak (left, right);
    return ears;
}

TEST (GraphSound, ASoundObjectIsLouderAndEarlierAtTheNearEar)
{
    for (int order = 1; order <= 3; ++order)
    {
        const auto left = RenderImpulse (order, Position (-2, 0, 0));
        const auto right = RenderImpulse (order, Position (2, 0, 0));
        const auto ahead = RenderImpulse (order, Position (0, 0, -2));

        const double leftLevel = 10 * std::log10 (left.leftEnergy / left.rightEnergy);
        // 3 dB is a ratio of about 2 in energy.
        EXPECT_GT (leftLevel, 3.0) << "order " << order << ": +90 degrees is louder on the left";
        // About 0.6 ms at 90 degrees; a quarter of that is plainly on the left.
        EXPECT_GT (left.rightLag, 7) << "order " << order << ": and arrives there first";

        EXPECT_NEAR (10 * std::log10 (right.rightEnergy / right.leftEnergy), leftLevel, 0.5)
            << "order " << order << ": -90 degrees is the mirror image";
        // Exact, since mirrored positions should swap the two ears and so only turn the sign of
        // the lag.
        EXPECT_EQ (right.rightLag, -left.rightLag) << order;

        EXPECT_NEAR (10 * std::log10 (ahead.leftEnergy / ahead.rightEnergy), 0.0, 0.5)
            << "order " << order << ": straight ahead is balanced";
        EXPECT_EQ (ahead.rightLag, 0) << order;
    }
}

// 64 sound objects at order 3 moving every block, with room effects, and sources coming and going.
TEST (GraphAllocation, PassesAndSourceChangesAllocateNothing)
{
    RendererSettings settings (2, kBlock, 48000);
    ReflectionProperties room;
    room.roomDimensions[0] = 8;
    room.roomDimensions[1] = 3;
    room.roomDimensions[2] = 10;
    for (float& c : room.wallCoefficients)
        c = 0.7f;
    room.gain = 0.5f;
    settings.SetReflectionProperties (room);
    ReverbProperties reverb;
    for (float& t : reverb.rt60)
        t = 0.8f;
    reverb.gain = 0.3f;
    settings.SetReverbProperties (reverb);

    GraphManager graph (settings);
    auto& records = settings.GetSourceParametersMap();
    constexpr int kSources = 64;
    for (int id = 0; id < kSources; ++id)
    {
        auto chain = graph.MakeSoundObjectChain (id, 3, true, true);
        // The record moves into the map first, because UpdateSourceGains is later run on the
        // records found there. Both steps may allocate, as nothing is counted yet.
        records.Insert (std::move (chain->parameterRecord));
        graph.LinkSource (std::move (chain));
    }
    // A fixed seed makes the positions and the noise the same in each run.
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    std::uniform_real_distribution<float> angles (-3.14f, 3.14f);

    int nextId = kSources;
    // One block as a caller would drive it: move the sources and recompute their gains, update the
    // room nodes, fill the inputs, then run the graph.
    const auto pass = [&] {
        records.ForEach ([&] (SourceParameters* p) {
            const float angle = angles (random);
            // Places the source on a circle of radius 3 around the vertical axis. Angle 0 gives z
            // = -3, which is straight ahead.
            p->position = Position (3 * std::sin (angle), 0.2f, -3 * std::cos (angle));
            p->nearFieldGain = 0.5f;
            p->occlusionIntensity = 0.3f;
            UpdateSourceGains (1.0f, room.gain, reverb.gain, settings.GetHeadPosition(), p);
        });
        graph.UpdateReflections();
        graph.UpdateReverb();
        // Covers the newest 64 ids. In round 0 below, nextId is still 64 during the pass, so id 0
        // has already been removed and the null check skips it, while id 64 is linked but not yet
        // fed.
        for (int id = nextId - kSources; id < nextId; ++id)
            if (auto* input = graph.GetSourceInputBuffer (id))
                for (float& v : (*input)[0])
                    v = noise (random);
        graph.ProcessGraph();
    };
    // Warm-up passes before counting, so the count covers steady running.
    for (int block = 0; block < 4; ++block)
        pass();

    EXPECT_EQ (tessary::test::CountHeapOperations ([&] {
                   for (int block = 0; block < 20; ++block)
                       pass();
               }),
               0u)
        << "graph passes";

    for (int round = 0; round < 8; ++round)
    {
        // Building a chain allocates, so it happens before the count. The order runs through 1, 2
        // and 3, and even rounds are binaural while odd ones are panned.
        auto chain = graph.MakeSoundObjectChain (nextId, 1 + round % 3, round % 2 == 0, true);
        const int removed = nextId - kSources;
        const auto operations = tessary::test::CountHeapOperations ([&] {
            // The result of Insert is stored in the chain and not dropped, since destroying a
            // returned record here would count as a heap operation.
            chain->parameterRecord = records.Insert (std::move (chain->parameterRecord));
            graph.LinkSource (std::move (chain));
            graph.RemoveSource (removed, records.Extract (removed));
            pass();
        });
        EXPECT_EQ (operations, 0u) << "round " << round;
        ++nextId;
        // Frees the removed chain and its record outside the counted part, as destroying them does
        // touch the heap.
        graph.ReleaseRetiredSources();
    }
    // Each round links one source and removes the oldest, so both counts end at 64.
    EXPECT_EQ (graph.GetSourceCount(), static_cast<std::size_t> (kSources));
    EXPECT_EQ (records.GetSize(), static_cast<std::size_t> (kSources));
}
} // namespace
} // namespace spatial
