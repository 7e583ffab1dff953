// Mixing the mono direct paths of many sources by each source's direction, shared by the mixing nodes.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/filters/SourceMixer.h"
#include "renderer/geometry/Geometry.h"
#include "renderer/graph/InputList.h"
#include "renderer/settings/RendererSettings.h"

#include <vector>

namespace spatial
{
/** Clears `mixer`, then adds channel 0 of every input whose source has a parameter record with the gains
    `computeGains (direction, parameters, gains)` writes for the source's direction as the listener's head sees
    it; inputs of unknown sources are left out. The mixer's output. Audio thread: allocates nothing. */
template <typename ComputeGains>
const AudioBuffer* MixSourcesByDirection (const RendererSettings& settings, SourceMixer& mixer,
                                          const InputList& inputs, std::vector<float>& gains,
                                          ComputeGains&& computeGains)
{
    const Position& headPosition = settings.GetHeadPosition();
    const Orientation& headRotation = settings.GetHeadRotation();
    mixer.Reset();
    for (const AudioBuffer* input : inputs)
    {
        const int id = input->GetSourceId();
        const SourceParameters* parameters = settings.GetSourceParameters (id);
        if (parameters == nullptr)
            continue;
        const auto relative = GetRelativeDirection (headPosition, headRotation, parameters->position);
        computeGains (SphericalDirection::FromPosition (relative), *parameters, gains);
        mixer.AddMonoInput ((*input)[0], id, gains);
    }
    return mixer.GetOutput();
}
} // namespace spatial
