// The stream through which a graph node publishes one value per block to every reader.
#pragma once

#include "renderer/graph/Node.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace spatial
{
template <typename T>
class InputPort;

/** One node's output. Publishing leaves one copy of the block's value per reader; the first reader that pulls in
    a block makes the owner process, every further reader takes one of the remaining copies. A node therefore
    processes once per block as long as each of its readers pulls it once per block.

    Storage for kDefaultReaders readers is made at construction, so connecting that many readers and every
    block after that allocate nothing. Graph thread only. */
template <typename T>
class OutputStream
{
public:
    static constexpr std::size_t kDefaultReaders = 4;

    explicit OutputStream (Node* ownerNode) : owner (ownerNode)
    {
        readers.reserve (kDefaultReaders);
        pending.reserve (kDefaultReaders);
    }

    OutputStream (const OutputStream&) = delete;
    OutputStream& operator= (const OutputStream&) = delete;

    /** Replaces the pending copies by this block's value: one copy per reader, at least one. */
    void Publish (T value)
    {
        pending.clear();
        do
            pending.push_back (value);
        while (pending.size() < readers.size());
    }

    /** Takes one pending copy, making the owner process first when none is pending. */
    T Pull()
    {
        if (pending.empty())
            owner->Process();
        const T value = pending.back();
        pending.pop_back();
        return value;
    }

    /** Lists the port once, however often it is added. */
    void AddReader (InputPort<T>* port)
    {
        if (std::find (readers.begin(), readers.end(), port) != readers.end())
            return;
        readers.push_back (port);
        pending.reserve (readers.capacity());
    }

    /** True when the port was listed. */
    bool RemoveReader (InputPort<T>* port) noexcept
    {
        const auto found = std::find (readers.begin(), readers.end(), port);
        if (found == readers.end())
            return false;
        readers.erase (found);
        return true;
    }

    std::size_t GetReaderCount() const noexcept { return readers.size(); }

private:
    std::vector<InputPort<T>*> readers;
    std::vector<T> pending;
    Node* const owner;
};
} // namespace spatial
