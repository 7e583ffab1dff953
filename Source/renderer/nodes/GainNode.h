// Applies one of a source's four attenuations to its buffer, ramping when the gain changes.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/filters/RampedGain.h"
#include "renderer/graph/ProcessingNode.h"
#include "renderer/settings/RendererSettings.h"

#include <cstddef>
#include <vector>

namespace spatial
{
/** Scales one source's buffer by the source's attenuation of one kind. A gain that is and stays near 1 passes the
    input on uncopied; one that is and stays near 0 publishes nothing. Audio thread (construction anywhere). */
class GainNode final : public ProcessingNode
{
public:
    GainNode (int sourceId, std::size_t numChannels, const AttenuationKind& attenuationKind,
              const RendererSettings& settings);

protected:
    const AudioBuffer* ProcessInputs (const InputList& inputs) override;

private:
    std::size_t numChannels;
    AttenuationKind attenuationKind;
    std::vector<RampedGain> gains;
    const RendererSettings& settings;
    AudioBuffer output;

    void ResetGains (float gain) noexcept;
};
} // namespace spatial
