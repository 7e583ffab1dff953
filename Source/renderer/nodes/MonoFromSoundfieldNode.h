// Takes the omnidirectional channel of one ambisonic source as a mono signal for the room effects.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/graph/ProcessingNode.h"
#include "renderer/settings/RendererSettings.h"

namespace spatial
{
/** Copies channel 0 of its single input, unscaled, into a mono buffer of the source. Audio thread (construction
    anywhere). */
class MonoFromSoundfieldNode final : public ProcessingNode
{
public:
    MonoFromSoundfieldNode (int sourceId, const RendererSettings& settings);

protected:
    const AudioBuffer* ProcessInputs (const InputList& inputs) override;

private:
    AudioBuffer output;
};
} // namespace spatial
