// The buffers a processing node's inputs delivered in one block.
#pragma once

#include "renderer/buffers/AudioBuffer.h"

#include <vector>

namespace spatial
{
/** A view of the non-null buffers that a node's inputs published in the current block, valid during one call of
    ProcessingNode::ProcessInputs. */
class InputList
{
public:
    explicit InputList (const std::vector<const AudioBuffer*>& buffers) noexcept : readList (buffers) {}

    /** The only buffer; null for an empty list, and null after a warning when there are several. */
    const AudioBuffer* GetSingleInput() const;

    auto begin() const noexcept { return readList.begin(); }
    auto end() const noexcept { return readList.end(); }
    std::size_t size() const noexcept { return readList.size(); }
    bool empty() const noexcept { return readList.empty(); }

private:
    const std::vector<const AudioBuffer*>& readList;
};
} // namespace spatial
