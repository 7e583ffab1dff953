/*
 * Mixes all incoming sources into one ambisonic sound field. Each block hands the mixer, a reused
 * gain vector and a callback to MixSourcesByDirection; the callback looks up the encoding gains
 * for a direction and the source's spread in the lent table.
 */
#include "renderer/nodes/AmbisonicMixingEncoderNode.h"

#include "renderer/nodes/MixingCapacity.h"
#include "renderer/nodes/SourceMixing.h"
#include "renderer/settings/RendererConstants.h"

namespace spatial
{
// The order fixes the width of both the mix and the gain vector: order 3 gives (3 + 1)^2 = 16
// channels.
AmbisonicMixingEncoderNode::AmbisonicMixingEncoderNode (const RendererSettings& s, const ShEncodingTable* table,
                                                        int order)
    : ProcessingNode (kMixingNodeInputs), settings (s), encodingTable (table), ambisonicOrder (order),
      mixer (ChannelsOfOrder (order), s.GetFramesPerBuffer(), kMixerSourceEntries),
      coefficients (ChannelsOfOrder (order), 0.0f)
{
}

// Returning false reports the node as unfinished even when no input is left.
bool AmbisonicMixingEncoderNode::Prune()
{
    PruneInputs();
    return false;
}

const AudioBuffer* AmbisonicMixingEncoderNode::ProcessInputs (const InputList& inputs)
{
    return MixSourcesByDirection (settings, mixer, inputs, coefficients,
                                  [this] (const SphericalDirection& direction, const SourceParameters& parameters,
                                          std::vector<float>& gains)
                                  {
                                      encodingTable->GetCoefficients (ambisonicOrder, direction,
                                                                      parameters.spreadDegrees, gains);
                                  });
}
} // namespace spatial
