/*
 * Scales one source's channels towards an attenuation read anew each block, with one ramped gain
 * per channel. Blocks whose current and target gains both lie near 0 or both near 1 skip the
 * scaling.
 */
#include "renderer/nodes/GainNode.h"

#include "renderer/filters/Gains.h"
#include "renderer/nodes/SourceInput.h"

namespace spatial
{
GainNode::GainNode (int sourceId, std::size_t channels, const AttenuationKind& kind, const RendererSettings& s)
    : numChannels (channels), attenuationKind (kind), gains (channels), settings (s),
      output (channels, s.GetFramesPerBuffer())
{
    output.SetSourceId (sourceId);
}

void GainNode::ResetGains (float gain) noexcept
{
    for (auto& g : gains)
        g.Reset (gain);
}

const AudioBuffer* GainNode::ProcessInputs (const InputList& inputs)
{
    const auto [input, parameters] = GetSourceInput (settings, inputs);
    if (parameters == nullptr)
        return nullptr;

    const float target = parameters->GetAttenuation (attenuationKind);
    // Every channel is given the same target, so the first gain stands for all of them; this needs
    // at least one channel.
    const float current = gains.front().GetGain();
    // Both gains must be near zero: going from 0.8 to 0 still runs Apply below, so the source
    // fades out instead of being cut off.
    if (IsNearZero (target) && IsNearZero (current))
    {
        ResetGains (0.0f);
        return nullptr;
    }
    if (IsNearUnity (target) && IsNearUnity (current))
    {
        ResetGains (1.0f);
        return input;
    }
    for (std::size_t k = 0; k < numChannels; ++k)
        gains[k].Apply (target, (*input)[k], &output[k], false);
    return &output;
}
} // namespace spatial
