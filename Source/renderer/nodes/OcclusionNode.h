// Darkens a sound object by a low-pass that grows with its occlusion and with the directivities between it and
// the listener.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/filters/OnePoleLowpass.h"
#include "renderer/graph/ProcessingNode.h"
#include "renderer/settings/RendererSettings.h"

namespace spatial
{
/** A one-pole low-pass on the direct path of one sound object. Its coefficient comes from the occlusion,
    smoothed from block to block (three quarters old, one quarter new), and from the directivity of the source
    towards the listener times that of the listener towards the source. With nothing to filter it passes its input
    on uncopied. Audio thread (construction anywhere). */
class OcclusionNode final : public ProcessingNode
{
public:
    OcclusionNode (int sourceId, const RendererSettings& settings);

    float GetSmoothedOcclusion() const noexcept { return smoothedOcclusion; }
    float GetLowpassCoefficient() const noexcept { return lowpass.GetCoefficient(); }

protected:
    const AudioBuffer* ProcessInputs (const InputList& inputs) override;

private:
    const RendererSettings& settings;
    OnePoleLowpass lowpass { 0.0f };
    float smoothedOcclusion = 0.0f;
    AudioBuffer output;
};
} // namespace spatial
