/*
 * Sums its inputs afresh each block, without per-source gains.
 */
#include "renderer/nodes/MixerNode.h"

#include "renderer/nodes/MixingCapacity.h"

namespace spatial
{
MixerNode::MixerNode (const RendererSettings& settings, std::size_t channels)
    : ProcessingNode (kMixingNodeInputs), numChannels (channels), mixer (channels, settings.GetFramesPerBuffer())
{
    SetProcessOnEmptyInput (true);
}

bool MixerNode::Prune()
{
    PruneInputs();
    return false;
}

const AudioBuffer* MixerNode::ProcessInputs (const InputList& inputs)
{
    // Must come before the empty check: otherwise GetOutput would go on offering the previous
    // block's mix after the inputs stop.
    mixer.Reset();
    if (inputs.empty())
        return nullptr;
    for (const AudioBuffer* input : inputs)
        mixer.AddInput (*input);
    return mixer.GetOutput();
}
} // namespace spatial
