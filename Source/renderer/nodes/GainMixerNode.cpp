/*
 * Mixes many sources into one buffer, weighting all channels of an input by its source's
 * attenuation of the configured kind.
 */
#include "renderer/nodes/GainMixerNode.h"

#include "renderer/nodes/MixingCapacity.h"

#include <algorithm>

namespace spatial
{
// Room for the gains of the widest input a mixer can meet (a third-order ambisonic source).
constexpr std::size_t kWidestInput = 16;

GainMixerNode::GainMixerNode (const AttenuationKind& kind, const RendererSettings& s, std::size_t numChannels)
    : ProcessingNode (kMixingNodeInputs), attenuationKind (kind),
      mixer (numChannels, s.GetFramesPerBuffer(), kMixerSourceEntries), settings (s)
{
    // Reserved here so that the assign in ProcessInputs does not allocate for inputs of up to 16
    // channels.
    channelGains.reserve (std::max (numChannels, kWidestInput));
}

bool GainMixerNode::Prune()
{
    PruneInputs();
    return false;
}

const AudioBuffer* GainMixerNode::ProcessInputs (const InputList& inputs)
{
    // Muting returns before the reset, so the mixer is left as the last unmuted block left it.
    if (muted)
        return nullptr;
    mixer.Reset();
    for (const AudioBuffer* input : inputs)
    {
        const SourceParameters* parameters = settings.GetSourceParametersMap().Find (input->GetSourceId());
        if (parameters == nullptr)
            continue;
        // A four-channel input whose attenuation is 0.5 gets the gains 0.5, 0.5, 0.5, 0.5.
        channelGains.assign (input->GetChannelCount(), parameters->GetAttenuation (attenuationKind));
        mixer.AddInput (*input, channelGains);
    }
    return mixer.GetOutput();
}
} // namespace spatial
