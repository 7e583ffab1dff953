/*
 * Starts the pull chain: a reader's Pull reaches Process, which publishes the derived class's
 * buffer or null.
 */
#include "renderer/graph/SourceNode.h"

namespace spatial
{
SourceNode::SourceNode() : outputStream (this)
{
}

SourceNode::~SourceNode() = default;

void SourceNode::Process()
{
    outputStream.Publish (ProcessInputs());
}

bool SourceNode::Prune()
{
    // Only reports the flag; the disconnecting is done by the reader's PruneUpstream.
    return endOfStream.load();
}

std::shared_ptr<Node> SourceNode::SharedNode()
{
    return shared_from_this();
}

OutputStream<const AudioBuffer*>* SourceNode::GetOutputStream()
{
    return &outputStream;
}

void SourceNode::MarkEndOfStream() noexcept
{
    endOfStream.store (true);
}
} // namespace spatial
