// Turns the first-order sound field of one ambisonic source by its rotation as seen from the head.
#pragma once

#include "renderer/ambisonics/FirstOrderRotator.h"
#include "renderer/buffers/AudioBuffer.h"
#include "renderer/graph/ProcessingNode.h"
#include "renderer/settings/RendererSettings.h"

namespace spatial
{
/** Rotates one first-order source by conjugate(head rotation) x source rotation; near the identity the input is
    passed on uncopied. Audio thread (construction anywhere). */
class FoaRotatorNode final : public ProcessingNode
{
public:
    FoaRotatorNode (int sourceId, const RendererSettings& settings);

protected:
    const AudioBuffer* ProcessInputs (const InputList& inputs) override;

private:
    const RendererSettings& settings;
    FirstOrderRotator rotator;
    AudioBuffer output;
};
} // namespace spatial
