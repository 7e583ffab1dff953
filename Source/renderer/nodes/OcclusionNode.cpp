#include "renderer/nodes/OcclusionNode.h"

#include "renderer/buffers/NullLogSink.h"
#include "renderer/effects/SourceGains.h"
#include "renderer/geometry/Geometry.h"

namespace spatial
{
OcclusionNode::OcclusionNode (int sourceId, const RendererSettings& s) : settings (s), output (1, s.GetFramesPerBuffer())
{
    output.SetSourceId (sourceId);
}

const AudioBuffer* OcclusionNode::ProcessInputs (const InputList& inputs)
{
    const AudioBuffer* input = inputs.GetSingleInput();
    if (input == nullptr)
        return nullptr;
    const SourceParameters* p = settings.GetSourceParameters (input->GetSourceId());
    if (p == nullptr)
    {
        GetNullLogSink() << "Could not find source parameters";
        return nullptr;
    }

    const Position& head = settings.GetHeadPosition();
    const auto sourceAsHeard = SphericalDirection::FromPosition (
        GetRelativeDirection (head, settings.GetHeadRotation(), p->position));
    const auto listenerAsFaced = SphericalDirection::FromPosition (GetRelativeDirection (p->position, p->rotation, head));
    const float listenerFactor =
        DirectivityGain (p->listenerDirectivityAlpha, p->listenerDirectivitySharpness, sourceAsHeard);
    const float sourceFactor = DirectivityGain (p->directivityAlpha, p->directivitySharpness, listenerAsFaced);

    smoothedOcclusion = p->occlusionIntensity + 0.75f * (smoothedOcclusion - p->occlusionIntensity);
    lowpass.SetCoefficient (OcclusionCoefficient (listenerFactor * sourceFactor, smoothedOcclusion));
    return lowpass.Filter ((*input)[0], &output[0]) ? &output : input;
}
} // namespace spatial
