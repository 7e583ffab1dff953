/*
 * Turns a room and a listener position into six delayed, scaled copies of a mono signal, summed
 * into four channels. Update computes each wall's delay and magnitude and raises a flag, but
 * leaves the values in use alone. The next Process filters its input into the shared delay line,
 * renders the old values, adopts the new ones, renders again and fades between the two. Without a
 * change it renders once, straight into the output.
 */
#include "renderer/effects/EarlyReflectionRenderer.h"

#include "renderer/buffers/Crossfade.h"
#include "renderer/filters/FilterDesign.h"
#include "renderer/filters/Gains.h"

#include <algorithm>
#include <cmath>

namespace spatial
{
namespace
{
constexpr float kSpeedOfSound = 343.0f;
// Keeps a tail from absurd (or non-finite) room data within range; about 12 days at 192 kHz.
constexpr std::size_t kTailLimit = std::size_t{1} << 38;

// Ambisonic channel (1: left, 2: up, 3: front) and sign of each wall.
constexpr std::array<std::size_t, kWallCount> kWallChannel = {1, 1, 2, 2, 3, 3};
constexpr std::array<float, kWallCount> kWallSign = {1.0f, -1.0f, -1.0f, 1.0f, 1.0f, -1.0f};

// Whole frames of a delay, held within [0, limit]; NaN gives 0 and infinity the limit.
std::size_t DelayFrames(float seconds, int sampleRate, std::size_t limit)
{
    const float frames = std::trunc(seconds * static_cast<float>(sampleRate));
    // NaN fails every comparison, so the negated test catches it together with negative delays.
    if (!(frames >= 0.0f))
        return 0;
    // The limit is tested before the cast, because converting a float too large for the integer
    // type is undefined.
    return frames >= static_cast<float>(limit) ? limit : static_cast<std::size_t>(frames);
}
} // namespace

void ComputeWallReflections(const Position& p, const Position& dimensions,
                            const std::array<float, kWallCount>& coefficients,
                            std::array<Reflection, kWallCount>& reflections)
{
    if (!IsInsideShoeBox(p, Position(0.0f, 0.0f, 0.0f), dimensions))
    {
        reflections.fill(Reflection{});
        return;
    }
    for (Eigen::Index axis = 0; axis < 3; ++axis)
    {
        // The extra metre is part of every wall distance.
        const float half = 0.5f * dimensions[axis];
        // With a 4 m extent and p = 1, near is 4 m and far 2 m, so the magnitudes are a quarter
        // and a half of the coefficients. For a listener between the walls the extra metre also
        // keeps both divisors at 1 or more.
        const float near = half + p[axis] + 1.0f;
        const float far = half - p[axis] + 1.0f;
        const auto wall = static_cast<std::size_t>(2 * axis);
        reflections[wall] = {near / kSpeedOfSound, coefficients[wall] / near};
        reflections[wall + 1] = {far / kSpeedOfSound, coefficients[wall + 1] / far};
    }
}

float MaxReflectionDelay(const std::array<Reflection, kWallCount>& reflections)
{
    float longest = 0.0f;
    for (const Reflection& r : reflections)
        longest = std::max(longest, r.delay);
    return longest;
}

EarlyReflectionRenderer::EarlyReflectionRenderer(int rate, std::size_t frames)
    : sampleRate(rate), framesPerBuffer(frames), maxDelay(2 * static_cast<std::size_t>(std::max(rate, 0))),
      lowpass(0.0f), filtered(1, frames), oldRender(4, frames), newRender(4, frames),
      ramps(MakeCrossfadeRamps(frames)), delayLine(maxDelay, frames), walls(kWallCount, frames)
{
}

void EarlyReflectionRenderer::Update(const ReflectionProperties& properties, const Position& listenerPosition)
{
    std::array<float, kWallCount> coefficients{};
    std::copy(std::begin(properties.wallCoefficients), std::end(properties.wallCoefficients), coefficients.begin());
    const auto& p = properties;
    // The record stores its quaternion (x, y, z, w); Orientation is built from (w, x, y, z).
    Update(Position(p.roomPosition[0], p.roomPosition[1], p.roomPosition[2]),
           Orientation(p.roomRotation[3], p.roomRotation[0], p.roomRotation[1], p.roomRotation[2]),
           Position(p.roomDimensions[0], p.roomDimensions[1], p.roomDimensions[2]), p.cutoffFrequency, coefficients,
           listenerPosition);
}

void EarlyReflectionRenderer::Update(const Position& roomPosition, const Orientation& roomRotation,
                                     const Position& roomDimensions, float cutoffFrequency,
                                     const std::array<float, kWallCount>& wallCoefficients,
                                     const Position& listenerPosition)
{
    // Unlike the delays and gains, the filter changes at once, so both renders of the next Process
    // read a block filtered with the new cutoff.
    lowpass.SetCoefficient(CutoffToPoleCoefficient(cutoffFrequency, sampleRate));
    const Position relative = GetRelativeDirection(roomPosition, roomRotation, listenerPosition);
    ComputeWallReflections(relative, roomDimensions, wallCoefficients, reflections);
    // The tail follows the uncapped delay; only the delay line itself is limited to two seconds.
    tailLength = DelayFrames(MaxReflectionDelay(reflections), sampleRate, kTailLimit) + framesPerBuffer;
    // Several updates between two blocks end in a single fade to the latest values.
    parametersChanged = true;
}

void EarlyReflectionRenderer::Process(const AudioBuffer& input, AudioBuffer* output)
{
    const AudioChannel& in = input.GetChannel(0);
    AudioChannel& low = filtered.GetChannel(0);
    // When the low-pass reports false, the unfiltered input enters the delay line instead.
    delayLine.Write(lowpass.Filter(in, &low) ? low : in);

    if (parametersChanged)
    {
        // The old render has to come first, since ApplyNewParameters overwrites the delays and
        // target gains it uses. Both renders read the same delay line contents; fading between
        // them hides the jump that a changed delay would make in the waveform.
        RenderReflections(oldRender);
        ApplyNewParameters();
        RenderReflections(newRender);
        Crossfade(ramps, newRender, oldRender, output);
        parametersChanged = false;
    }
    else
    {
        RenderReflections(*output);
    }
}

void EarlyReflectionRenderer::ApplyNewParameters()
{
    for (std::size_t i = 0; i < kWallCount; ++i)
    {
        // A wall distance of 4 m at 48 kHz gives 4 / 343 × 48000 = 559.8, so 559 frames; the cap
        // is the length the delay line was built for.
        delays[i] = DelayFrames(reflections[i].delay, sampleRate, maxDelay);
        targetGains[i] = reflections[i].magnitude;
    }
}

void EarlyReflectionRenderer::RenderReflections(AudioBuffer& target)
{
    target.Clear();
    for (std::size_t i = 0; i < kWallCount; ++i)
    {
        AudioChannel& wall = walls.GetChannel(i);
        delayLine.ReadDelayed(delays[i], &wall);
        // Both gains are tested because a wall whose target has just become zero still has to ramp
        // down from its current gain. Once that is over, the reset removes the remainder.
        if (IsNearZero(targetGains[i]) && IsNearZero(gains[i].GetGain()))
        {
            gains[i].Reset(0.0f);
            continue;
        }
        gains[i].Apply(targetGains[i], wall, &wall, false);
        // Channel 0 takes each wall without a sign, so equal signals from walls 2 and 3 add up
        // here and cancel in channel 2.
        target.GetChannel(0) += wall;
        if (kWallSign[i] > 0.0f)
            target.GetChannel(kWallChannel[i]) += wall;
        else
            target.GetChannel(kWallChannel[i]) -= wall;
    }
}
} // namespace spatial
