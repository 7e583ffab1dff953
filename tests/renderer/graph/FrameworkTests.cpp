// The pull protocol (each node once per pass, one pointer for every reader) and the prune protocol.
#include "AllocationCounter.h"
#include "WarningCapture.h"

#include "renderer/graph/ProcessingNode.h"
#include "renderer/graph/SinkNode.h"
#include "renderer/graph/SourceNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace spatial
{
namespace
{
using test::WarningCapture;

// The tests here compare buffer addresses, call counts and warning texts, not sample values, so
// the length matters only in that the buffers need some frames.
constexpr std::size_t kFrames = 8;

// Destructor calls of every test node, so a test sees exactly which nodes a prune destroyed.
struct Counters
{
    int destroyedSources = 0;
    int destroyedProcessors = 0;
};

class TestSource final : public SourceNode
{
public:
    // With publishes false the source still runs and counts each call but hands out null, which
    // lets a test tell "was asked" apart from "delivered a buffer". The counters are held by
    // reference and written in the destructor, so they must outlive the node; each test declares
    // them first for that reason.
    TestSource (Counters& c, bool publishes = true) : counters (c), silent (! publishes) {}
    ~TestSource() override { ++counters.destroyedSources; }

    int processed = 0;
    AudioBuffer buffer { 1, kFrames };

protected:
    const AudioBuffer* ProcessInputs() override
    {
        ++processed;
        return silent ? nullptr : &buffer;
    }

private:
    Counters& counters;
    bool silent;
};

// Passes its single input on, or its own buffer when it has several or none; records what it saw.
class TestProcessor : public ProcessingNode
{
public:
    explicit TestProcessor (Counters& c) : counters (c) {}
    ~TestProcessor() override { ++counters.destroyedProcessors; }

    int processed = 0;
    std::size_t lastInputCount = 0;
    // Set only when the last call had exactly one input. It goes back to null for none or several,
    // so null here does not by itself mean that nothing arrived; lastInputCount tells the two
    // cases apart.
    const AudioBuffer* lastInput = nullptr;
    AudioBuffer own { 1, kFrames };

protected:
    // Forwarding the input pointer itself, not a copy, lets a test follow one buffer through a
    // chain by its address. With three inputs lastInput is null and the result is own, which is
    // how the mixer below ends up publishing its own buffer.
    const AudioBuffer* ProcessInputs (const InputList& inputs) override
    {
        ++processed;
        lastInputCount = inputs.size();
        lastInput = inputs.size() == 1 ? *inputs.begin() : nullptr;
        return lastInput != nullptr ? lastInput : &own;
    }

    Counters& counters;
};

// A mixing node: stays in the graph without inputs and runs every block.
class TestMixer final : public TestProcessor
{
public:
    explicit TestMixer (Counters& c) : TestProcessor (c) { SetProcessOnEmptyInput (true); }
    // Prunes what lies upstream but returns false whatever is left there, so the node that reads
    // the mixer keeps it connected even after its last input has gone.
    bool Prune() override
    {
        PruneInputs();
        return false;
    }
};

// Takes the handles as shared pointers and casts the publisher up to the base that Subscribe
// expects. The cast pointer shares ownership with the original, so a test can drop its own handle
// afterwards and leave the node to the graph.
template <typename Subscriber, typename Publisher>
void Connect (Subscriber& subscriber, const std::shared_ptr<Publisher>& publisher)
{
    subscriber->Subscribe (std::static_pointer_cast<PublisherNode<const AudioBuffer*>> (publisher));
}

TEST (NodeGraph, ANodeWithThreeReadersProcessesOncePerPassAndEveryReaderGetsTheSameBuffer)
{
    Counters counters;
    auto sink = std::make_shared<SinkNode>();
    auto source = std::make_shared<TestSource> (counters);
    auto mixer = std::make_shared<TestMixer> (counters);
    std::shared_ptr<TestProcessor> readers[3];
    for (auto& reader : readers)
    {
        reader = std::make_shared<TestProcessor> (counters);
        Connect (reader, source);
        Connect (mixer, reader);
    }
    Connect (sink, mixer);

    // The pass number doubles as the expected call count: after pass 2 the source must stand at 2,
    // although three readers pulled from it in each pass and would have driven it to 6 had every
    // pull processed it.
    for (int pass = 1; pass <= 3; ++pass)
    {
        const auto& outputs = sink->ReadInputs();
        EXPECT_EQ (source->processed, pass);
        for (const auto& reader : readers)
        {
            EXPECT_EQ (reader->processed, pass);
            EXPECT_EQ (reader->lastInput, &source->buffer);
        }
        // The three readers all forward the source's buffer, so the mixer receives the same
        // address three times. Inputs are counted per connection, not per distinct buffer.
        EXPECT_EQ (mixer->lastInputCount, 3u);
        // Has to stop the test on failure, since the next line indexes the first output.
        ASSERT_EQ (outputs.size(), 1u);
        EXPECT_EQ (outputs[0], &mixer->own);
    }
    EXPECT_EQ (source->GetOutputStream()->GetReaderCount(), 3u);
}

TEST (NodeGraph, NullPublicationsAreLeftOutAndSkipProcessingUnlessAskedToRunOnEmptyInput)
{
    Counters counters;
    auto sink = std::make_shared<SinkNode>();
    auto silentSource = std::make_shared<TestSource> (counters, false);
    auto reader = std::make_shared<TestProcessor> (counters);
    auto emptyRunner = std::make_shared<TestMixer> (counters);
    auto unconnectedRunner = std::make_shared<TestMixer> (counters);
    // Two ways to have no input are set up: emptyRunner is connected to a chain that yields
    // nothing, while unconnectedRunner has no publisher at all. Both must run and reach the sink,
    // which therefore sees two outputs.
    Connect (reader, silentSource);
    Connect (emptyRunner, reader);
    Connect (sink, emptyRunner);
    Connect (sink, unconnectedRunner);

    for (int pass = 1; pass <= 2; ++pass)
    {
        const auto& outputs = sink->ReadInputs();
        EXPECT_EQ (silentSource->processed, pass);
        EXPECT_EQ (reader->processed, 0) << "a node whose every input published null is not called";
        EXPECT_EQ (emptyRunner->processed, pass);
        EXPECT_EQ (emptyRunner->lastInputCount, 0u);
        EXPECT_EQ (unconnectedRunner->processed, pass) << "runs every block even with no connection at all";
        EXPECT_EQ (outputs.size(), 2u);
    }
}

TEST (NodeGraph, SubscribingTwiceLeavesOneConnection)
{
    Counters counters;
    auto sink = std::make_shared<SinkNode>();
    auto source = std::make_shared<TestSource> (counters);
    auto reader = std::make_shared<TestProcessor> (counters);
    Connect (reader, source);
    Connect (reader, source);
    Connect (sink, reader);

    sink->ReadInputs();
    EXPECT_EQ (reader->GetInputPort().Count(), 1u);
    EXPECT_EQ (source->GetOutputStream()->GetReaderCount(), 1u);
    EXPECT_EQ (source->processed, 1);
    // A duplicate connection would show here as 2, because the reader would be handed the source's
    // buffer once per connection.
    EXPECT_EQ (reader->lastInputCount, 1u);
}

TEST (NodeGraph, AnEndedSourceIsPrunedWithExactlyItsOwnChain)
{
    Counters counters;
    auto sink = std::make_shared<SinkNode>();
    auto mixer = std::make_shared<TestMixer> (counters);
    Connect (sink, mixer);

    auto keptSource = std::make_shared<TestSource> (counters);
    auto keptGain = std::make_shared<TestProcessor> (counters);
    Connect (keptGain, keptSource);
    Connect (mixer, keptGain);
    // From here only the mixer's connection keeps this node alive, so its destructor count shows
    // whether the graph let go of it. The kept source stays in the test's hands so that it can be
    // ended later.
    keptGain.reset();

    // The ended source feeds a two-node chain and, through a second reader, the mixer directly.
    auto endedSource = std::make_shared<TestSource> (counters);
    {
        auto first = std::make_shared<TestProcessor> (counters);
        auto second = std::make_shared<TestProcessor> (counters);
        Connect (first, endedSource);
        Connect (second, first);
        Connect (mixer, second);
        Connect (mixer, endedSource);
    }
    // Watches the source without owning it; a remaining shared pointer in the test would keep it
    // alive and hide whether the prune released it.
    std::weak_ptr<TestSource> endedWatch = endedSource;
    endedSource->MarkEndOfStream();
    endedSource.reset();

    // Marking the end does not cut the source off at once: this pass still gives the mixer three
    // inputs, from the kept gain, the second chain node and the ended source directly. The
    // connections go only with the prune that follows.
    sink->ReadInputs();
    EXPECT_EQ (mixer->lastInputCount, 3u);
    EXPECT_FALSE (sink->Prune());

    EXPECT_EQ (counters.destroyedSources, 1);
    EXPECT_EQ (counters.destroyedProcessors, 2);
    EXPECT_TRUE (endedWatch.expired());
    EXPECT_EQ (mixer->GetInputPort().Count(), 1u) << "the mixer stays, with the other source's chain";

    const int before = keptSource->processed;
    sink->ReadInputs();
    EXPECT_EQ (keptSource->processed, before + 1);
    EXPECT_EQ (mixer->lastInputCount, 1u);

    // Ending the last source leaves the mixer in the graph with no input.
    keptSource->MarkEndOfStream();
    // The kept gain loses its only input and goes, which takes the processor count from 2 to 3.
    // The mixer is a test processor too, so a count of 4 would mean that it had been destroyed as
    // well.
    sink->Prune();
    EXPECT_EQ (counters.destroyedSources, 1) << "the test still owns the kept source";
    EXPECT_EQ (counters.destroyedProcessors, 3);
    EXPECT_EQ (mixer->GetInputPort().Count(), 0u);
    EXPECT_EQ (sink->GetInputPort().Count(), 1u);
}

TEST (NodeGraph, AFinishedNodeWithTwoReadersIsDestroyedOnceAfterTheSecondDisconnection)
{
    Counters counters;
    auto sink = std::make_shared<SinkNode>();
    auto mixer = std::make_shared<TestMixer> (counters);
    auto source = std::make_shared<TestSource> (counters);
    auto shared = std::make_shared<TestProcessor> (counters);
    auto left = std::make_shared<TestProcessor> (counters);
    auto right = std::make_shared<TestProcessor> (counters);
    Connect (shared, source);
    Connect (left, shared);
    Connect (right, shared);
    Connect (mixer, left);
    Connect (mixer, right);
    Connect (sink, mixer);
    sink->ReadInputs();
    EXPECT_EQ (shared->processed, 1);

    source->MarkEndOfStream();
    source.reset();
    std::weak_ptr<TestProcessor> watch = shared;
    // All handles but those to the mixer and the sink are dropped before the prune, so the shared
    // node lives only through its connections to left and right. It may go only when both have let
    // go of it.
    shared.reset();
    left.reset();
    right.reset();
    sink->Prune();

    EXPECT_TRUE (watch.expired());
    // The three are shared, left and right. A second destruction of the shared node, or the loss
    // of the mixer, would raise the count.
    EXPECT_EQ (counters.destroyedProcessors, 3);
    EXPECT_EQ (counters.destroyedSources, 1);
}

TEST (NodeGraph, GetSingleInputWarnsOnlyForSeveralBuffers)
{
    WarningCapture warnings;
    AudioBuffer a (1, kFrames);
    AudioBuffer b (1, kFrames);

    const std::vector<const AudioBuffer*> none;
    EXPECT_EQ (InputList (none).GetSingleInput(), nullptr);
    EXPECT_EQ (warnings.GetText(), "");

    const std::vector<const AudioBuffer*> one { &a };
    EXPECT_EQ (InputList (one).GetSingleInput(), &a);

    const std::vector<const AudioBuffer*> two { &a, &b };
    EXPECT_EQ (InputList (two).GetSingleInput(), nullptr);
    // The exact comparison covers the single-buffer call above as well: had that one warned, its
    // text would stand in front of this message.
    EXPECT_EQ (warnings.GetText(), "GetSingleInput() called on multi buffer input");
}

TEST (NodeGraph, ASinkIsNeverProcessedDirectly)
{
    WarningCapture warnings;
    SinkNode sink;
    sink.Process();
    EXPECT_EQ (warnings.GetText(), "Process should not be called on audio sink node.");
}

TEST (NodeGraph, AskingAnUnownedNodeForItsSharedOwnerIsAProgrammingError)
{
    Counters counters;
    // Built on the stack, so no shared pointer owns it and there is no owner that could be handed
    // out.
    TestProcessor unowned (counters);
    EXPECT_THROW (unowned.SharedNode(), std::bad_weak_ptr);
}

TEST (NodeGraph, PassesAllocateNothing)
{
    Counters counters;
    auto sink = std::make_shared<SinkNode>();
    auto mixer = std::make_shared<TestMixer> (counters);
    Connect (sink, mixer);
    for (int i = 0; i < 3; ++i)
    {
        // The middle source publishes null, so the measured passes cover skipped nodes as well as
        // processed ones: the mixer gets four inputs from its six readers. The handles end with
        // each round of the loop, which leaves the nodes owned by their connections.
        auto source = std::make_shared<TestSource> (counters, i != 1);
        auto a = std::make_shared<TestProcessor> (counters);
        auto b = std::make_shared<TestProcessor> (counters);
        Connect (a, source);
        Connect (b, source);
        Connect (mixer, a);
        Connect (mixer, b);
    }
    // One pass runs before the count starts, so storage that is set up on first use is not charged
    // to the ten measured passes.
    sink->ReadInputs();
    EXPECT_EQ (tessary::test::CountHeapOperations ([&] {
                   for (int pass = 0; pass < 10; ++pass)
                       sink->ReadInputs();
               }),
               0u);
}
} // namespace
} // namespace spatial
