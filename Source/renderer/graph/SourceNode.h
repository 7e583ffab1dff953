// The base of the graph nodes that bring audio into the graph.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/graph/Node.h"
#include "renderer/graph/OutputStream.h"

#include <atomic>
#include <memory>

namespace spatial
{
/** A node without inputs: each block it publishes what ProcessInputs returns. Once marked ended it reports itself
    finished, and the next prune pass removes it from the graph. Graph thread, except MarkEndOfStream (any
    thread). */
class SourceNode : public Node, public PublisherNode<const AudioBuffer*>
{
public:
    SourceNode();
    ~SourceNode() override;

    void Process() override;
    /** True once the end of stream is marked. */
    bool Prune() override;

    std::shared_ptr<Node> SharedNode() override;
    OutputStream<const AudioBuffer*>* GetOutputStream() override;

    /** From now on the node is finished; there is no way back. */
    void MarkEndOfStream() noexcept;

protected:
    /** This block's buffer, or null when the source has nothing for it. */
    virtual const AudioBuffer* ProcessInputs() = 0;

private:
    OutputStream<const AudioBuffer*> outputStream;
    std::atomic<bool> endOfStream { false };
};
} // namespace spatial
