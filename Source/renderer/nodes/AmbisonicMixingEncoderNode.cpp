#include "renderer/nodes/AmbisonicMixingEncoderNode.h"

#include "renderer/geometry/Geometry.h"
#include "renderer/nodes/MixingCapacity.h"

namespace spatial
{
namespace
{
std::size_t ChannelsOfOrder (int order)
{
    const auto n = static_cast<std::size_t> (order + 1);
    return n * n;
}
} // namespace

AmbisonicMixingEncoderNode::AmbisonicMixingEncoderNode (const RendererSettings& s, const ShEncodingTable* table,
                                                        int order)
    : ProcessingNode (kMixingNodeInputs), settings (s), encodingTable (table), ambisonicOrder (order),
      mixer (ChannelsOfOrder (order), s.GetFramesPerBuffer(), kMixerSourceEntries),
      coefficients (ChannelsOfOrder (order), 0.0f)
{
}

bool AmbisonicMixingEncoderNode::Prune()
{
    PruneInputs();
    return false;
}

const AudioBuffer* AmbisonicMixingEncoderNode::ProcessInputs (const InputList& inputs)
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
        encodingTable->GetCoefficients (ambisonicOrder, SphericalDirection::FromPosition (relative),
                                        parameters->spreadDegrees, coefficients);
        mixer.AddMonoInput ((*input)[0], id, coefficients);
    }
    return mixer.GetOutput();
}
} // namespace spatial
