// The roots of the renderer's pull-driven processing graph: a node, its reading side and its publishing side.
#pragma once

#include <memory>

namespace spatial
{
template <typename T>
class OutputStream;

/** A node of the processing graph. Every node is created under shared ownership (std::make_shared): the nodes
    that read it own it through their input ports, so a node lives while anything reads it. Graph thread only. */
class Node : public std::enable_shared_from_this<Node>
{
public:
    virtual ~Node() = default;

    /** Produces this node's block and publishes it on its output stream. */
    virtual void Process() = 0;
    /** Prunes this node's inputs that are finished; true when this node itself is finished and may be dropped by
        its readers. */
    virtual bool Prune() = 0;
};

template <typename T>
class PublisherNode;

/** The reading side of a node: connects its input port to a publisher's output stream. */
template <typename T>
class SubscriberNode
{
public:
    virtual ~SubscriberNode() = default;

    /** Reads the publisher from the next block on, and shares ownership of it. */
    virtual void Subscribe (const std::shared_ptr<PublisherNode<T>>& publisher) = 0;
    /** Stops reading the publisher and lets go of it (a publisher not read is ignored). */
    virtual void Unsubscribe (const std::shared_ptr<PublisherNode<T>>& publisher) = 0;
};

/** The publishing side of a node. */
template <typename T>
class PublisherNode
{
public:
    virtual ~PublisherNode() = default;

    /** A new shared owner of the node itself. The node must already be under shared ownership; otherwise this
        throws std::bad_weak_ptr (a programming error). */
    virtual std::shared_ptr<Node> SharedNode() = 0;
    /** The node's output stream (non-owning). */
    virtual OutputStream<T>* GetOutputStream() = 0;
};
} // namespace spatial
