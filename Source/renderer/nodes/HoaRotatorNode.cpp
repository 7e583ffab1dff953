/*
 * Rotates a sound field of the given order through RotateSourceField, into an output buffer sized
 * from that order: order 2 gives (2 + 1) * (2 + 1) = 9 channels.
 */
#include "renderer/nodes/HoaRotatorNode.h"

#include "renderer/nodes/SourceRotation.h"

#include <cstddef>

namespace spatial
{
HoaRotatorNode::HoaRotatorNode (int sourceId, const RendererSettings& s, int order)
    : settings (s), rotator (order),
      output (static_cast<std::size_t> ((order + 1) * (order + 1)), s.GetFramesPerBuffer())
{
    output.SetSourceId (sourceId);
}

const AudioBuffer* HoaRotatorNode::ProcessInputs (const InputList& inputs)
{
    return RotateSourceField (settings, rotator, inputs, output);
}
} // namespace spatial
