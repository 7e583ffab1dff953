// The port through which a graph node reads the streams of the nodes it is connected to.
#pragma once

#include "renderer/graph/OutputStream.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace spatial
{
/** One node's inputs: every connected stream together with shared ownership of the node that publishes on it, so
    a node keeps the nodes it reads alive. Read pulls one block from every stream and lists the values that are
    not null (their order means nothing).

    Storage for `capacity` connections is made at construction, so connecting up to that many streams and every
    read allocate nothing. Graph thread only. */
template <typename T>
class InputPort
{
public:
    static constexpr std::size_t kDefaultCapacity = 4;

    explicit InputPort (std::size_t capacity = kDefaultCapacity)
    {
        upstream.reserve (capacity);
        readList.reserve (capacity);
    }

    /** Leaves every stream it reads; the upstream owners are released afterwards. */
    ~InputPort()
    {
        for (auto& connection : upstream)
            connection.first->RemoveReader (this);
    }

    InputPort (const InputPort&) = delete;
    InputPort& operator= (const InputPort&) = delete;

    /** Reads the stream from now on; connecting to the same stream again only replaces the stored owner. */
    void Connect (OutputStream<T>* stream, std::shared_ptr<Node> owner)
    {
        stream->AddReader (this);
        if (const auto found = Find (stream); found != upstream.end())
        {
            found->second = std::move (owner);
            return;
        }
        upstream.emplace_back (stream, std::move (owner));
        readList.reserve (upstream.capacity());
    }

    /** Stops reading the stream and drops its owner (which may destroy it). */
    void Disconnect (OutputStream<T>* stream)
    {
        stream->RemoveReader (this);
        const auto found = Find (stream);
        if (found == upstream.end())
            return;
        // Order is free, so the last connection takes the place of the one that goes.
        auto released = std::move (found->second);
        *found = std::move (upstream.back());
        upstream.pop_back();
    }

    /** One block from every connected stream; the values that are not null. */
    const std::vector<T>& Read()
    {
        readList.clear();
        for (auto& connection : upstream)
            if (auto value = connection.first->Pull())
                readList.push_back (value);
        return readList;
    }

    /** Number of connected streams. */
    std::size_t Count() const noexcept { return upstream.size(); }

    /** Asks every upstream node to prune and disconnects those that report themselves finished. */
    void PruneUpstream()
    {
        for (auto i = upstream.size(); i-- > 0;)
        {
            // Keeps the node alive until its own prune has returned, whoever else lets go of it meanwhile.
            const auto owner = upstream[i].second;
            if (owner->Prune())
                Disconnect (upstream[i].first);
        }
    }

    /** The node publishing on connection i (i below Count()). */
    Node& GetUpstreamNode (std::size_t i) const noexcept { return *upstream[i].second; }

private:
    using Connection = std::pair<OutputStream<T>*, std::shared_ptr<Node>>;

    typename std::vector<Connection>::iterator Find (OutputStream<T>* stream)
    {
        return std::find_if (upstream.begin(), upstream.end(),
                             [stream] (const Connection& connection) { return connection.first == stream; });
    }

    std::vector<Connection> upstream;
    std::vector<T> readList;
};
} // namespace spatial
