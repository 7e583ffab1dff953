// Sums its input buffers channel by channel.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/filters/BufferMixer.h"
#include "renderer/graph/ProcessingNode.h"
#include "renderer/settings/RendererSettings.h"

#include <cstddef>

namespace spatial
{
/** Sums every enabled channel of its inputs into a mix of a fixed channel count. Runs every block (so its mix is
    cleared even when nothing arrives) and is never finished. Audio thread (construction anywhere). */
class MixerNode final : public ProcessingNode
{
public:
    MixerNode (const RendererSettings& settings, std::size_t numChannels);

    bool Prune() override;

    /** The mix of the last block, or null when nothing was added to it. */
    const AudioBuffer* GetOutput() const noexcept { return mixer.GetOutput(); }

protected:
    const AudioBuffer* ProcessInputs (const InputList& inputs) override;

private:
    std::size_t numChannels;
    BufferMixer mixer;
};
} // namespace spatial
