/*
 * Hands one source's block to the graph through a flag: GetInputBuffer sets it, and the next
 * ProcessInputs clears it and returns the same buffer uncopied.
 */
#include "renderer/nodes/BufferedSourceNode.h"

namespace spatial
{
BufferedSourceNode::BufferedSourceNode (int id, std::size_t numChannels, std::size_t numFrames)
    : sourceId (id), inputBuffer (numChannels, numFrames)
{
    inputBuffer.SetSourceId (sourceId);
}

AudioBuffer* BufferedSourceNode::GetInputBuffer() noexcept
{
    hasNewInput = true;
    return &inputBuffer;
}

const AudioBuffer* BufferedSourceNode::ProcessInputs()
{
    if (! hasNewInput)
        return nullptr;
    hasNewInput = false;
    // The caller has had write access to the buffer, so the id is set again before publishing.
    inputBuffer.SetSourceId (sourceId);
    return &inputBuffer;
}
} // namespace spatial
