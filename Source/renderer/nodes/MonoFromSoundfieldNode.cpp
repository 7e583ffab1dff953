/*
 * Publishes the first channel of a sound field as a mono buffer under the node's source id;
 * without an input it publishes nothing.
 */
#include "renderer/nodes/MonoFromSoundfieldNode.h"

namespace spatial
{
MonoFromSoundfieldNode::MonoFromSoundfieldNode (int sourceId, const RendererSettings& settings)
    : output (1, settings.GetFramesPerBuffer())
{
    output.SetSourceId (sourceId);
}

const AudioBuffer* MonoFromSoundfieldNode::ProcessInputs (const InputList& inputs)
{
    const AudioBuffer* input = inputs.GetSingleInput();
    if (input == nullptr)
        return nullptr;
    output[0] = (*input)[0];
    return &output;
}
} // namespace spatial
