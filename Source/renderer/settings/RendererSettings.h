// The renderer's shared state: block format, listener pose, source records, master gain, room records.
#pragma once

#include "renderer/geometry/Orientation.h"
#include "renderer/geometry/Position.h"
#include "renderer/settings/RoomProperties.h"
#include "renderer/settings/SourceParameters.h"

#include <cstddef>

namespace spatial
{
/** Everything the graph reads while it renders. The renderer owns one; the graph manager and every node keep a
    const reference for their whole life. Changed only on the audio thread between blocks (tasks and the
    per-block gain update), read by the nodes during the graph pass; no lock guards it. The block format
    (rate, frames, channels) never changes after construction, so node constructors may read it on other
    threads. */
class RendererSettings
{
public:
    RendererSettings (std::size_t numChannels, std::size_t framesPerBuffer, int sampleRate);

    void SetHeadRotation (const Orientation& rotation) noexcept { headRotation = rotation; }
    void SetHeadPosition (const Position& position) noexcept { headPosition = position; }
    void SetMasterGain (float gain) noexcept { masterGain = gain; }
    void SetLoudspeakerMode (bool enabled) noexcept { loudspeakerMode = enabled; }
    void SetReflectionProperties (const ReflectionProperties& properties) noexcept { reflectionProperties = properties; }
    void SetReverbProperties (const ReverbProperties& properties) noexcept { reverbProperties = properties; }

    int GetSampleRate() const noexcept { return sampleRate; }
    std::size_t GetFramesPerBuffer() const noexcept { return framesPerBuffer; }
    std::size_t GetNumChannels() const noexcept { return numChannels; }
    const Orientation& GetHeadRotation() const noexcept { return headRotation; }
    const Position& GetHeadPosition() const noexcept { return headPosition; }
    SourceParametersMap& GetSourceParametersMap() noexcept { return sourceParameters; }
    const SourceParametersMap& GetSourceParametersMap() const noexcept { return sourceParameters; }
    /** The source's record, or null (after a warning) when the id has none. */
    const SourceParameters* GetSourceParameters (int sourceId) const { return sourceParameters.Find (sourceId); }
    float GetMasterGain() const noexcept { return masterGain; }
    const ReflectionProperties& GetReflectionProperties() const noexcept { return reflectionProperties; }
    const ReverbProperties& GetReverbProperties() const noexcept { return reverbProperties; }
    bool GetLoudspeakerMode() const noexcept { return loudspeakerMode; }

private:
    int sampleRate;
    std::size_t framesPerBuffer;
    std::size_t numChannels;
    Orientation headRotation;
    Position headPosition;
    SourceParametersMap sourceParameters;
    float masterGain = 1.0f;
    ReflectionProperties reflectionProperties;
    ReverbProperties reverbProperties;
    bool loudspeakerMode = false;
};
} // namespace spatial
