// Everything one source brings into the graph, made on the calling thread and linked on the audio thread.
#pragma once

#include "renderer/graph/Node.h"
#include "renderer/nodes/BufferedSourceNode.h"
#include "renderer/settings/SourceParameters.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace spatial
{
/** The map from source id to source node that the graph manager looks sources up in. */
using SourceNodeMap = std::unordered_map<int, std::shared_ptr<BufferedSourceNode>>;

/** One source's share of the graph: its source node, the per-source nodes behind it (already connected to one
    another), the connections into the fixed graph still to be made, its entry for the source map and its
    parameter record. Made whole on a thread that may allocate (GraphManager::Make...Chain); linking and
    unlinking then only move pointers, and the chain keeps an owner of every node so that nothing is freed
    while the audio thread unlinks it. A removed chain is destroyed off the audio thread. */
struct SourceChain
{
    /** A connection into the fixed graph: the subscriber reads the publisher once the chain is linked. */
    struct Link
    {
        SubscriberNode<const AudioBuffer*>* subscriber = nullptr;
        std::shared_ptr<PublisherNode<const AudioBuffer*>> publisher;
    };

    int sourceId = -1;
    std::shared_ptr<BufferedSourceNode> source;
    /** Owners of the per-source processing nodes. */
    std::vector<std::shared_ptr<Node>> nodes;
    std::vector<Link> links;
    /** The source's entry for the source map: held here while the chain is not linked. */
    SourceNodeMap::node_type sourceEntry;
    /** A default parameter record for the source, for the caller to link into its settings (and to hand back on
        removal, so that it is freed with the chain). */
    SourceParametersMap::Entry parameterRecord;
    /** The chain retired before this one, while both wait in the retire list. */
    std::unique_ptr<SourceChain> nextRetired;
};
} // namespace spatial
