/*
 * Runs one block through a node: reading the inputs makes the upstream nodes process first, then
 * the result goes out as one copy per reader.
 */
#include "renderer/graph/ProcessingNode.h"

namespace spatial
{
ProcessingNode::ProcessingNode (std::size_t inputCapacity) : inputPort (inputCapacity), outputStream (this)
{
}

ProcessingNode::~ProcessingNode() = default;

void ProcessingNode::Process()
{
    const auto& buffers = inputPort.Read();
    const AudioBuffer* result = nullptr;
    if (processOnEmptyInput || ! buffers.empty())
        result = ProcessInputs (InputList (buffers));
    // Null is published too, because Pull takes a copy right after Process and needs one to be
    // pending.
    outputStream.Publish (result);
}

bool ProcessingNode::Prune()
{
    // Inputs go first, so a node whose last input has just finished reports itself finished in the
    // same pass.
    PruneInputs();
    return inputPort.Count() == 0;
}

void ProcessingNode::PruneInputs()
{
    inputPort.PruneUpstream();
}

void ProcessingNode::Subscribe (const std::shared_ptr<PublisherNode<const AudioBuffer*>>& publisher)
{
    inputPort.Connect (publisher->GetOutputStream(), publisher->SharedNode());
}

void ProcessingNode::Unsubscribe (const std::shared_ptr<PublisherNode<const AudioBuffer*>>& publisher)
{
    inputPort.Disconnect (publisher->GetOutputStream());
}

std::shared_ptr<Node> ProcessingNode::SharedNode()
{
    return shared_from_this();
}

OutputStream<const AudioBuffer*>* ProcessingNode::GetOutputStream()
{
    return &outputStream;
}
} // namespace spatial
