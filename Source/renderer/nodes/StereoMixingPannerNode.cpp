/*
 * Pans each source by direction through the shared MixSourcesByDirection loop, supplying only the
 * rule that turns a direction into two gains.
 */
#include "renderer/nodes/StereoMixingPannerNode.h"

#include "renderer/effects/SourceGains.h"
#include "renderer/nodes/MixingCapacity.h"
#include "renderer/nodes/SourceMixing.h"

namespace spatial
{
StereoMixingPannerNode::StereoMixingPannerNode (const RendererSettings& s)
    : ProcessingNode (kMixingNodeInputs), settings (s), mixer (2, s.GetFramesPerBuffer(), kMixerSourceEntries),
      panGains (2, 0.0f)
{
}

// Drops inputs through PruneInputs but answers false whatever is left, so the node stays when it
// has no sources.
bool StereoMixingPannerNode::Prune()
{
    PruneInputs();
    return false;
}

const AudioBuffer* StereoMixingPannerNode::ProcessInputs (const InputList& inputs)
{
    // panGains is scratch space reused for every source, which avoids allocating on the audio
    // thread.
    return MixSourcesByDirection (settings, mixer, inputs, panGains,
                                  [] (const SphericalDirection& direction, const SourceParameters&,
                                      std::vector<float>& gains) { ComputeStereoPanGains (direction, gains); });
}
} // namespace spatial
