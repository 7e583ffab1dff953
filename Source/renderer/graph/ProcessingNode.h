// The base of every graph node that reads other nodes and publishes a block of its own.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/graph/InputList.h"
#include "renderer/graph/InputPort.h"
#include "renderer/graph/Node.h"
#include "renderer/graph/OutputStream.h"

#include <cstddef>
#include <memory>

namespace spatial
{
/** A node with inputs and an output. Each block Process reads every input (which makes them process first), calls
    ProcessInputs with the buffers they delivered and publishes its result; with no buffer delivered ProcessInputs
    is skipped (and null published) unless the node asked to run on empty input. Pruning disconnects finished
    inputs; by default the node is finished once it has no input left, mixing nodes override that.

    Construct on any thread (allocates); everything else on the graph thread, without allocating while no more
    than `inputCapacity` inputs are connected. */
class ProcessingNode : public Node,
                       public SubscriberNode<const AudioBuffer*>,
                       public PublisherNode<const AudioBuffer*>
{
public:
    explicit ProcessingNode (std::size_t inputCapacity = InputPort<const AudioBuffer*>::kDefaultCapacity);
    ~ProcessingNode() override;

    void Process() override;
    bool Prune() override;

    void Subscribe (const std::shared_ptr<PublisherNode<const AudioBuffer*>>& publisher) override;
    void Unsubscribe (const std::shared_ptr<PublisherNode<const AudioBuffer*>>& publisher) override;
    std::shared_ptr<Node> SharedNode() override;
    OutputStream<const AudioBuffer*>* GetOutputStream() override;

    /** When set, ProcessInputs runs every block, also when no input delivered a buffer. */
    void SetProcessOnEmptyInput (bool enable) noexcept { processOnEmptyInput = enable; }

    const InputPort<const AudioBuffer*>& GetInputPort() const noexcept { return inputPort; }

protected:
    /** The input half of pruning, for nodes that override Prune. */
    void PruneInputs();

    /** This node's block (owned by the node, or one of the inputs passed on), or null to publish nothing. */
    virtual const AudioBuffer* ProcessInputs (const InputList& inputs) = 0;

private:
    InputPort<const AudioBuffer*> inputPort;
    OutputStream<const AudioBuffer*> outputStream;
    bool processOnEmptyInput = false;
};
} // namespace spatial
