/*
 * Low-passes one source's signal with a coefficient recomputed every block from two directivity
 * gains and the occlusion. The smoothed occlusion carries over from block to block, so the result
 * depends on earlier blocks.
 */
#include "renderer/nodes/OcclusionNode.h"

#include "renderer/effects/SourceGains.h"
#include "renderer/geometry/Geometry.h"
#include "renderer/nodes/SourceInput.h"

namespace spatial
{
OcclusionNode::OcclusionNode (int sourceId, const RendererSettings& s) : settings (s), output (1, s.GetFramesPerBuffer())
{
    output.SetSourceId (sourceId);
}

const AudioBuffer* OcclusionNode::ProcessInputs (const InputList& inputs)
{
    const auto [input, p] = GetSourceInput (settings, inputs);
    if (p == nullptr)
        return nullptr;

    const Position& head = settings.GetHeadPosition();
    const auto sourceAsHeard = SphericalDirection::FromPosition (
        GetRelativeDirection (head, settings.GetHeadRotation(), p->position));
    // Here the roles are swapped: the head is seen from the source in the source's own rotation,
    // so turning the source changes sourceFactor.
    const auto listenerAsFaced = SphericalDirection::FromPosition (GetRelativeDirection (p->position, p->rotation, head));
    const float listenerFactor =
        DirectivityGain (p->listenerDirectivityAlpha, p->listenerDirectivitySharpness, sourceAsHeard);
    const float sourceFactor = DirectivityGain (p->directivityAlpha, p->directivitySharpness, listenerAsFaced);

    // A jump from 0 to 1 gives 0.25, then 0.4375. The step is per block, so longer blocks make the
    // smoothing slower in time.
    smoothedOcclusion = p->occlusionIntensity + 0.75f * (smoothedOcclusion - p->occlusionIntensity);
    lowpass.SetCoefficient (OcclusionCoefficient (listenerFactor * sourceFactor, smoothedOcclusion));
    return lowpass.Filter ((*input)[0], &output[0]) ? &output : input;
}
} // namespace spatial
