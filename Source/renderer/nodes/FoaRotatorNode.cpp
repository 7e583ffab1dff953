/*
 * Rotates a four-channel sound field by lending its rotator and an output buffer stamped with the
 * source id to RotateSourceField.
 */
#include "renderer/nodes/FoaRotatorNode.h"

#include "renderer/nodes/SourceRotation.h"

namespace spatial
{
FoaRotatorNode::FoaRotatorNode (int sourceId, const RendererSettings& s)
    : settings (s), output (4, s.GetFramesPerBuffer())
{
    output.SetSourceId (sourceId);
}

const AudioBuffer* FoaRotatorNode::ProcessInputs (const InputList& inputs)
{
    return RotateSourceField (settings, rotator, inputs, output);
}
} // namespace spatial
