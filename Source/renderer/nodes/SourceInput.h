// The single input of a per-source node together with its source's parameter record.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/buffers/NullLogSink.h"
#include "renderer/graph/InputList.h"
#include "renderer/settings/RendererSettings.h"

namespace spatial
{
/** A per-source node's input and the record of the source it carries; both null when there is nothing to do. */
struct SourceInput
{
    const AudioBuffer* input = nullptr;
    const SourceParameters* parameters = nullptr;
};

/** The single input and its source's record. Both null without a single input, and (after a warning) when the
    source has no record. Audio thread: allocates nothing. */
inline SourceInput GetSourceInput (const RendererSettings& settings, const InputList& inputs)
{
    const AudioBuffer* input = inputs.GetSingleInput();
    if (input == nullptr)
        return {};
    const SourceParameters* parameters = settings.GetSourceParameters (input->GetSourceId());
    if (parameters == nullptr)
    {
        GetNullLogSink() << "Could not find source parameters";
        return {};
    }
    return { input, parameters };
}
} // namespace spatial
