// Encodes every mono sound object that reaches it into one ambisonic sound field of a fixed order.
#pragma once

#include "renderer/ambisonics/ShEncodingTable.h"
#include "renderer/buffers/AudioBuffer.h"
#include "renderer/filters/SourceMixer.h"
#include "renderer/graph/ProcessingNode.h"
#include "renderer/settings/RendererSettings.h"

#include <vector>

namespace spatial
{
/** Places channel 0 of each input at its source's direction relative to the listener, widened by the source's
    spread, and mixes all of them into (order + 1)^2 channels with ramped per-source gains. Inputs whose source has
    no parameter record are left out. Never finished. Audio thread (construction anywhere); the encoding table is
    lent and must outlive the processing. */
class AmbisonicMixingEncoderNode final : public ProcessingNode
{
public:
    AmbisonicMixingEncoderNode (const RendererSettings& settings, const ShEncodingTable* encodingTable,
                                int ambisonicOrder);

    bool Prune() override;

protected:
    const AudioBuffer* ProcessInputs (const InputList& inputs) override;

private:
    const RendererSettings& settings;
    const ShEncodingTable* encodingTable;
    int ambisonicOrder;
    SourceMixer mixer;
    std::vector<float> coefficients;
};
} // namespace spatial
