// The entry point of one source: holds the block the host handed in and publishes it once.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/graph/SourceNode.h"

#include <cstddef>

namespace spatial
{
/** Holds one source's input block. The host's input call fills the buffer that GetInputBuffer returns; the next
    graph pass publishes it once, stamped with the source id; a pass without new input publishes nothing. Audio
    thread (construction anywhere). */
class BufferedSourceNode final : public SourceNode
{
public:
    BufferedSourceNode (int sourceId, std::size_t numChannels, std::size_t numFrames);

    /** Marks the source as holding a new block and returns the buffer the caller fills before the next pass. */
    AudioBuffer* GetInputBuffer() noexcept;

    /** Channels of the input buffer; asking does not mark a new block. */
    std::size_t GetChannelCount() const noexcept { return inputBuffer.GetChannelCount(); }

protected:
    const AudioBuffer* ProcessInputs() override;

private:
    int sourceId;
    AudioBuffer inputBuffer;
    bool hasNewInput = false;
};
} // namespace spatial
