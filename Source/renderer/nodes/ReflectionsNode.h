// The early reflections of a box-shaped room, delivered as a first-order sound field.
#pragma once

#include "renderer/ambisonics/FirstOrderRotator.h"
#include "renderer/buffers/AudioBuffer.h"
#include "renderer/effects/EarlyReflectionRenderer.h"
#include "renderer/graph/ProcessingNode.h"
#include "renderer/settings/RendererSettings.h"

#include <cstddef>

namespace spatial
{
/** Renders the six wall reflections of the room in the settings for its mono input (the reflections send of
    every source) into four first-order channels, turned against the head so the room stays put while the head
    moves. It runs every block and keeps publishing the reflections' tail after the input stops. Audio thread
    (construction anywhere). */
class ReflectionsNode final : public ProcessingNode
{
public:
    explicit ReflectionsNode (const RendererSettings& settings);

    /** Hands the room and the head position to the renderer when either has changed since the last hand-over
        (the record's gain does not count; the head counts when it moved more than 1e-6 on an axis). */
    void Update();

    /** The room last handed to the renderer. */
    const ReflectionProperties& GetStoredProperties() const noexcept { return storedProperties; }
    std::size_t GetTailFrames() const noexcept { return renderer.GetTailFrames(); }

protected:
    const AudioBuffer* ProcessInputs (const InputList& inputs) override;

private:
    const RendererSettings& settings;
    FirstOrderRotator rotator;
    EarlyReflectionRenderer renderer;
    ReflectionProperties storedProperties;
    Position storedListenerPosition;
    std::size_t tailFramesSent;
    AudioBuffer output;
    AudioBuffer silenceInput;

    bool RoomChanged (const ReflectionProperties& properties) const noexcept;
    bool ListenerMoved (const Position& head) const noexcept;
};
} // namespace spatial
