/*
 * Renders room reflections into a four-channel sound field and turns it to follow the head. Update
 * passes room and listener changes to the renderer, while ProcessInputs renders the audio and,
 * once the input stops, feeds silence until the renderer's tail has been sent.
 */
#include "renderer/nodes/ReflectionsNode.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace spatial
{
namespace
{
// Exact comparison on purpose: the host sets these values, it does not compute them. A NaN never compares equal.
template <typename Array>
bool Differ (const Array& a, const Array& b) noexcept
{
    return ! std::equal (std::begin (a), std::end (a), std::begin (b));
}

constexpr float kListenerMoveThreshold = 1e-6f;
} // namespace

ReflectionsNode::ReflectionsNode (const RendererSettings& s)
    : settings (s), renderer (s.GetSampleRate(), s.GetFramesPerBuffer()), tailFramesSent (s.GetFramesPerBuffer()),
      output (4, s.GetFramesPerBuffer()), silenceInput (1, s.GetFramesPerBuffer())
{
    SetProcessOnEmptyInput (true);
}

// A NaN in a compared field counts as a change on every call, so Update then reaches the renderer
// each time.
bool ReflectionsNode::RoomChanged (const ReflectionProperties& p) const noexcept
{
    const auto& stored = storedProperties;
    return Differ (p.roomPosition, stored.roomPosition) || Differ (p.roomRotation, stored.roomRotation)
           || Differ (p.roomDimensions, stored.roomDimensions) || ! (p.cutoffFrequency == stored.cutoffFrequency)
           || Differ (p.wallCoefficients, stored.wallCoefficients);
}

// The distance is measured per axis from the position of the last renderer update, not of the last
// call, so slow drift adds up: steps of 4e-7 along one axis trigger on the third, at 1.2e-6.
bool ReflectionsNode::ListenerMoved (const Position& head) const noexcept
{
    for (int axis = 0; axis < 3; ++axis)
        if (std::abs (head[axis] - storedListenerPosition[axis]) > kListenerMoveThreshold)
            return true;
    return false;
}

void ReflectionsNode::Update()
{
    const ReflectionProperties& properties = settings.GetReflectionProperties();
    const Position& head = settings.GetHeadPosition();
    if (! RoomChanged (properties) && ! ListenerMoved (head))
        return;
    storedProperties = properties;
    storedListenerPosition = head;
    renderer.Update (storedProperties, storedListenerPosition);
}

const AudioBuffer* ReflectionsNode::ProcessInputs (const InputList& inputs)
{
    const AudioBuffer* input = inputs.GetSingleInput();
    if (input != nullptr)
    {
        tailFramesSent = 0;
    }
    else
    {
        // For a tail of 1000 frames and blocks of 256, the count passes 0, 256, 512 and 768, so
        // four silent blocks are rendered before 1024 ends it.
        if (tailFramesSent >= renderer.GetTailFrames())
            return nullptr;
        tailFramesSent += settings.GetFramesPerBuffer();
        input = &silenceInput;
    }
    output.Clear();
    renderer.Process (*input, &output);
    // The conjugate is the inverse of the head's unit rotation, so the field stays fixed in the
    // room while the head turns. It is rotated in place.
    rotator.Process (Orientation (settings.GetHeadRotation().conjugate()), output, &output);
    return &output;
}
} // namespace spatial
