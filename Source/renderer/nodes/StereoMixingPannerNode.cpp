#include "renderer/nodes/StereoMixingPannerNode.h"

#include "renderer/effects/SourceGains.h"
#include "renderer/geometry/Geometry.h"
#include "renderer/nodes/MixingCapacity.h"

namespace spatial
{
StereoMixingPannerNode::StereoMixingPannerNode (const RendererSettings& s)
    : ProcessingNode (kMixingNodeInputs), settings (s), mixer (2, s.GetFramesPerBuffer(), kMixerSourceEntries),
      panGains (2, 0.0f)
{
}

bool StereoMixingPannerNode::Prune()
{
    PruneInputs();
    return false;
}

const AudioBuffer* StereoMixingPannerNode::ProcessInputs (const InputList& inputs)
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
        ComputeStereoPanGains (SphericalDirection::FromPosition (relative), panGains);
        mixer.AddMonoInput ((*input)[0], id, panGains);
    }
    return mixer.GetOutput();
}
} // namespace spatial
