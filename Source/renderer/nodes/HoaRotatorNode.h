// Turns the sound field of one ambisonic source of any order by its rotation as seen from the head.
#pragma once

#include "renderer/ambisonics/HigherOrderRotator.h"
#include "renderer/buffers/AudioBuffer.h"
#include "renderer/graph/ProcessingNode.h"
#include "renderer/settings/RendererSettings.h"

namespace spatial
{
/** Rotates one source of the given order by conjugate(head rotation) x source rotation; near the identity the
    input is passed on uncopied. Audio thread (construction anywhere). */
class HoaRotatorNode final : public ProcessingNode
{
public:
    HoaRotatorNode (int sourceId, const RendererSettings& settings, int ambisonicOrder);

protected:
    const AudioBuffer* ProcessInputs (const InputList& inputs) override;

private:
    const RendererSettings& settings;
    HigherOrderRotator rotator;
    AudioBuffer output;
};
} // namespace spatial
