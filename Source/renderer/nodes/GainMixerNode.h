// Mixes many sources into one buffer, each scaled by its own attenuation of one kind.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/filters/SourceMixer.h"
#include "renderer/graph/ProcessingNode.h"
#include "renderer/settings/RendererSettings.h"

#include <cstddef>
#include <vector>

namespace spatial
{
/** The send of every source into one room effect: each input is mixed with its source's attenuation of one kind,
    ramped per source. While muted it publishes nothing (its inputs still process). Never finished. Audio thread
    (construction anywhere); allocates nothing while at most kMaxSourceCount sources feed it. */
class GainMixerNode final : public ProcessingNode
{
public:
    GainMixerNode (const AttenuationKind& attenuationKind, const RendererSettings& settings, std::size_t numChannels);

    bool Prune() override;
    void SetMute (bool shouldMute) noexcept { muted = shouldMute; }

protected:
    const AudioBuffer* ProcessInputs (const InputList& inputs) override;

private:
    bool muted = false;
    AttenuationKind attenuationKind;
    SourceMixer mixer;
    const RendererSettings& settings;
    std::vector<float> channelGains;
};
} // namespace spatial
