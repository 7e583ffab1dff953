// The six first-order reflections of a shoe-box room as a first-order ambisonic signal.
#pragma once

#include "renderer/buffers/AudioBuffer.h"
#include "renderer/buffers/DelayLine.h"
#include "renderer/filters/OnePoleLowpass.h"
#include "renderer/filters/RampedGain.h"
#include "renderer/geometry/Geometry.h"
#include "renderer/settings/RoomProperties.h"

#include <array>
#include <cstddef>

namespace spatial
{
/** One wall's reflection: delay in seconds and magnitude. */
struct Reflection
{
    float delay = 0.0f;
    float magnitude = 0.0f;
};

/** Number of walls; wall order: −x, +x, −y, +y, −z, +z side of the room. */
inline constexpr std::size_t kWallCount = 6;

/** The six reflections for a listener at p (relative to the room's centre, in the room's frame): distance
    = half size ± p + 1 m, delay = distance / 343 s, magnitude = coefficient / distance. All silent when the
    listener is outside the room. */
void ComputeWallReflections(const Position& p, const Position& dimensions,
                            const std::array<float, kWallCount>& coefficients,
                            std::array<Reflection, kWallCount>& reflections);

/** The largest delay in seconds (0 when all are 0). */
float MaxReflectionDelay(const std::array<Reflection, kWallCount>& reflections);

/**
    Renders the six first-order wall reflections of a rectangular room into four ACN/SN3D channels: each wall
    adds a delayed, ramped-gain copy of the low-passed mono input to channel 0 and, with the wall's sign, to
    the channel of its axis (walls 0/1: ±channel 1, 2/3: ∓channel 2, 4/5: ±channel 3).

    Construct and Update off or on the audio thread between blocks; Process runs on the audio thread and
    allocates nothing. A new room takes effect in the next Process, cross-faded over that block.
*/
class EarlyReflectionRenderer
{
public:
    EarlyReflectionRenderer(int sampleRate, std::size_t framesPerBuffer);

    /** Takes a new room: its centre and rotation, its extents along x, y, z, the low-pass cutoff (≤ 20 Hz:
        no low-pass) and the six wall coefficients, and the listener position. */
    void Update(const Position& roomPosition, const Orientation& roomRotation, const Position& roomDimensions,
                float cutoffFrequency, const std::array<float, kWallCount>& wallCoefficients,
                const Position& listenerPosition);

    /** The same from the renderer's reflection properties (their gain is not read here). */
    void Update(const ReflectionProperties& properties, const Position& listenerPosition);

    /** Reads channel 0 of the input (one block) and writes one block into the four output channels. */
    void Process(const AudioBuffer& input, AudioBuffer* output);

    /** Frames the output keeps sounding after the input stops: longest delay × rate + one block. */
    std::size_t GetTailLength() const { return tailLength; }
    std::size_t GetTailFrames() const { return tailLength; }

private:
    void ApplyNewParameters();
    void RenderReflections(AudioBuffer& target);

    int sampleRate;
    std::size_t framesPerBuffer;
    std::size_t maxDelay;
    OnePoleLowpass lowpass;
    AudioBuffer filtered;
    AudioBuffer oldRender;
    AudioBuffer newRender;
    std::array<Reflection, kWallCount> reflections{};
    bool parametersChanged = false;
    AudioBuffer ramps;
    std::size_t tailLength = 0;
    std::array<std::size_t, kWallCount> delays{};
    DelayLine delayLine;
    AudioBuffer walls;
    std::array<float, kWallCount> targetGains{};
    std::array<RampedGain, kWallCount> gains;
};
} // namespace spatial
