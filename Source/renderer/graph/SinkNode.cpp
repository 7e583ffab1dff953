/*
 * Ends the pull chain: ReadInputs drives each block from outside, since a sink has no output
 * stream whose Pull would call Process.
 */
#include "renderer/graph/SinkNode.h"

#include "renderer/buffers/NullLogSink.h"

namespace spatial
{
SinkNode::SinkNode() = default;

SinkNode::~SinkNode() = default;

const std::vector<const AudioBuffer*>& SinkNode::ReadInputs()
{
    return inputPort.Read();
}

void SinkNode::Process()
{
    GetNullLogSink() << "Process should not be called on audio sink node.";
}

bool SinkNode::Prune()
{
    inputPort.PruneUpstream();
    // No reader could drop the sink, so it stays unfinished even with no inputs left.
    return false;
}

void SinkNode::Subscribe (const std::shared_ptr<PublisherNode<const AudioBuffer*>>& publisher)
{
    inputPort.Connect (publisher->GetOutputStream(), publisher->SharedNode());
}

void SinkNode::Unsubscribe (const std::shared_ptr<PublisherNode<const AudioBuffer*>>& publisher)
{
    inputPort.Disconnect (publisher->GetOutputStream());
}
} // namespace spatial
