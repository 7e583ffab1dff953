// The end of the processing graph: pulling it renders one block through every node it reaches.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/graph/InputPort.h"
#include "renderer/graph/Node.h"

#include <memory>
#include <vector>

namespace spatial
{
/** The graph's one sink. ReadInputs pulls one block through the whole graph: every node it reaches processes
    exactly once, upstream nodes first. Its prune pass starts the recursive removal of finished nodes; the sink
    itself is never finished. Graph thread only. */
class SinkNode final : public Node, public SubscriberNode<const AudioBuffer*>
{
public:
    SinkNode();
    ~SinkNode() override;

    /** Pulls one block; the non-null buffers of the sink's direct inputs. */
    const std::vector<const AudioBuffer*>& ReadInputs();

    /** Not for sinks: only writes a warning. */
    void Process() override;
    /** Prunes the inputs; always false. */
    bool Prune() override;

    void Subscribe (const std::shared_ptr<PublisherNode<const AudioBuffer*>>& publisher) override;
    void Unsubscribe (const std::shared_ptr<PublisherNode<const AudioBuffer*>>& publisher) override;

    const InputPort<const AudioBuffer*>& GetInputPort() const noexcept { return inputPort; }

private:
    InputPort<const AudioBuffer*> inputPort;
};
} // namespace spatial
