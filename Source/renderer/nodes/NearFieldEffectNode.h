// The proximity effect of a sound object closer than one unit to the head.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/effects/NearFieldFilter.h"
#include "renderer/filters/RampedGain.h"
#include "renderer/graph/ProcessingNode.h"
#include "renderer/settings/RendererSettings.h"

#include <vector>

namespace spatial
{
/** Adds a band-shaped copy of one sound object's occluded signal, panned by its direction and scaled by its
    near-field gain and closeness, to the stereo mix (delayed to line up with the binaural path when the source is
    binaural). Publishes nothing once both gains have settled near zero. Audio thread (construction anywhere). */
class NearFieldEffectNode final : public ProcessingNode
{
public:
    NearFieldEffectNode (int sourceId, const RendererSettings& settings);

    /** Target left and right gains of the last block. */
    const std::vector<float>& GetPanGains() const noexcept { return panGains; }

protected:
    const AudioBuffer* ProcessInputs (const InputList& inputs) override;

private:
    RampedGain leftGain;
    RampedGain rightGain;
    std::vector<float> panGains;
    NearFieldFilter filter;
    const RendererSettings& settings;
    AudioBuffer output;
};
} // namespace spatial
