/*
 * Turns one source's signal into a stereo near-field signal. Each block derives two target gains
 * from the source's direction and distance, filters the input once, and ramps the result into both
 * channels.
 */
#include "renderer/nodes/NearFieldEffectNode.h"

#include "renderer/effects/SourceGains.h"
#include "renderer/filters/Gains.h"
#include "renderer/geometry/Geometry.h"
#include "renderer/nodes/SourceInput.h"

namespace spatial
{
namespace
{
// ComputeNearFieldGain reaches 9 at the closest distance; this scales it to at most 1.
constexpr float kNearFieldGainScale = 1.0f / 9.0f;
} // namespace

NearFieldEffectNode::NearFieldEffectNode (int sourceId, const RendererSettings& s)
    : panGains (2, 0.0f), filter (s.GetSampleRate(), s.GetFramesPerBuffer()), settings (s),
      output (2, s.GetFramesPerBuffer())
{
    output.SetSourceId (sourceId);
}

const AudioBuffer* NearFieldEffectNode::ProcessInputs (const InputList& inputs)
{
    const auto [input, p] = GetSourceInput (settings, inputs);
    if (p == nullptr)
        return nullptr;

    if (p->nearFieldGain > 0.0f)
    {
        const Position& head = settings.GetHeadPosition();
        const auto direction = SphericalDirection::FromPosition (
            GetRelativeDirection (head, settings.GetHeadRotation(), p->position));
        ComputeStereoPanGains (direction, panGains);
        // With a distance gain at its peak of 9 and a near-field gain of 0.5, the scale is 9 * 0.5
        // / 9 = 0.5.
        const float scale = ComputeNearFieldGain (head, p->position) * p->nearFieldGain * kNearFieldGainScale;
        panGains[0] *= scale;
        panGains[1] *= scale;
    }
    else
    {
        // Zero targets rather than an early return let gains that are still up ramp down.
        panGains[0] = 0.0f;
        panGains[1] = 0.0f;
    }

    if (IsNearZero (leftGain.GetGain()) && IsNearZero (panGains[0]) && IsNearZero (rightGain.GetGain())
        && IsNearZero (panGains[1]))
    {
        leftGain.Reset (0.0f);
        rightGain.Reset (0.0f);
        return nullptr;
    }

    filter.Process ((*input)[0], &output[1], p->binaural);
    // The left channel must be written first: output[1] holds the filtered signal, which the right
    // gain then overwrites in place.
    leftGain.Apply (panGains[0], output[1], &output[0], false);
    rightGain.Apply (panGains[1], output[1], &output[1], false);
    return &output;
}
} // namespace spatial
