// A small graph around one node under test: feeds that publish what the test hands them, and a sink.
#pragma once

#include "renderer/graph/SinkNode.h"
#include "renderer/graph/SourceNode.h"
#include "renderer/settings/RendererSettings.h"

#include <memory>
#include <vector>

namespace spatial::test
{
/** Publishes `next` in every block (null publishes nothing) and counts its blocks. */
class FeedNode final : public SourceNode
{
public:
    const AudioBuffer* next = nullptr;
    int processed = 0;

protected:
    const AudioBuffer* ProcessInputs() override
    {
        ++processed;
        return next;
    }
};

template <typename Subscriber, typename Publisher>
void Connect (const std::shared_ptr<Subscriber>& subscriber, const std::shared_ptr<Publisher>& publisher)
{
    subscriber->Subscribe (std::static_pointer_cast<PublisherNode<const AudioBuffer*>> (publisher));
}

/** feeds -> node -> sink. Pass runs one block and returns what the node published. */
template <typename NodeType>
struct NodeUnderTest
{
    std::shared_ptr<SinkNode> sink = std::make_shared<SinkNode>();
    std::vector<std::shared_ptr<FeedNode>> feeds;
    std::shared_ptr<NodeType> node;

    template <typename... Args>
    explicit NodeUnderTest (std::size_t feedCount, Args&&... args)
        : node (std::make_shared<NodeType> (std::forward<Args> (args)...))
    {
        for (std::size_t i = 0; i < feedCount; ++i)
        {
            feeds.push_back (std::make_shared<FeedNode>());
            Connect (node, feeds.back());
        }
        Connect (sink, node);
    }

    FeedNode& Feed (std::size_t i = 0) { return *feeds[i]; }

    const AudioBuffer* Pass()
    {
        const auto& outputs = sink->ReadInputs();
        return outputs.empty() ? nullptr : outputs.front();
    }
};

/** A buffer of `channels` channels holding `value` everywhere, stamped with a source id. */
inline AudioBuffer ConstantBuffer (std::size_t channels, std::size_t frames, float value, int sourceId)
{
    AudioBuffer buffer (channels, frames);
    for (auto& channel : buffer)
        for (float& sample : channel)
            sample = value;
    buffer.SetSourceId (sourceId);
    return buffer;
}
} // namespace spatial::test
