// The rotation of a source's sound field as the listener's head sees it, shared by the rotator nodes.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/graph/InputList.h"
#include "renderer/nodes/SourceInput.h"
#include "renderer/settings/RendererSettings.h"

namespace spatial
{
/** Rotates the single input by conjugate(head rotation) x its source's rotation with the given rotator, into
    output. The input itself when no rotation was needed; null (after a warning) when the source has no record. */
template <typename Rotator>
const AudioBuffer* RotateSourceField (const RendererSettings& settings, Rotator& rotator, const InputList& inputs,
                                      AudioBuffer& output)
{
    const auto [input, parameters] = GetSourceInput (settings, inputs);
    if (parameters == nullptr)
        return nullptr;
    const Orientation rotation (settings.GetHeadRotation().conjugate() * parameters->rotation);
    return rotator.Process (rotation, *input, &output) ? &output : input;
}
} // namespace spatial
