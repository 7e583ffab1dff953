// Pans the mono direct paths of sound objects to two channels by direction and mixes them.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/filters/SourceMixer.h"
#include "renderer/graph/ProcessingNode.h"
#include "renderer/settings/RendererSettings.h"

#include <vector>

namespace spatial
{
/** Stereo panning for sound objects that are not rendered binaurally: channel 0 of each input goes left and right
    by the source's direction as the listener sees it, with ramped per-source gains. Inputs whose source has no
    parameter record are left out. Never finished. Audio thread (construction anywhere). */
class StereoMixingPannerNode final : public ProcessingNode
{
public:
    explicit StereoMixingPannerNode (const RendererSettings& settings);

    bool Prune() override;

protected:
    const AudioBuffer* ProcessInputs (const InputList& inputs) override;

private:
    const RendererSettings& settings;
    SourceMixer mixer;
    std::vector<float> panGains;
};
} // namespace spatial
