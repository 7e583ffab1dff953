#include "renderer/filters/RampedGain.h"

#include "renderer/filters/Gains.h"

#include <algorithm>
#include <cmath>

namespace spatial
{
namespace
{
/** One unit of gain change is spread over this many frames. */
constexpr float kFramesPerUnitGain = 2048.0f;

/** Upper bound of a ramp length, so that an absurd (but finite) jump never overflows the frame count. */
constexpr float kLongestRampFrames = 1073741824.0f;
} // namespace

void RampedGain::Reset (float newGain) noexcept
{
    gain = newGain;
    initialised = true;
}

void RampedGain::Apply (float target, const AudioChannel& input, AudioChannel* output, bool accumulate) noexcept
{
    if (! std::isfinite (target))
        target = 0.0f;
    if (! initialised || ! std::isfinite (gain))
        Reset (target);

    // Every ramp keeps the slope of one unit per 2048 frames. A target further away than the longest ramp is
    // approached by a ramp of that length towards the point it reaches; the next call goes on from there. A
    // shorter, steeper ramp would let a far target run the gain away within a block, and come back as slowly.
    float rampEnd = target;
    float rampLength = std::abs (target - gain) * kFramesPerUnitGain;
    if (! (rampLength < kLongestRampFrames))
    {
        rampLength = kLongestRampFrames;
        rampEnd = gain + std::copysign (kLongestRampFrames / kFramesPerUnitGain, target - gain);
    }
    const auto rampFrames = static_cast<std::size_t> (rampLength);

    if (rampFrames > 0)
        gain = ApplyGainRamp (rampFrames, gain, rampEnd, input, output, accumulate);
    else
        gain = target;

    const auto frames = input.GetFrameCount();
    if (rampFrames >= frames)
        return;

    if (IsNearZero (gain))
    {
        if (! accumulate)
            std::fill (output->begin() + rampFrames, output->end(), 0.0f);
    }
    else if (IsNearUnity (gain) && ! accumulate)
    {
        if (input.begin() != output->begin())
            std::copy (input.begin() + rampFrames, input.end(), output->begin() + rampFrames);
    }
    else
    {
        ApplyConstantGain (rampFrames, gain, input, output, accumulate);
    }
}
} // namespace spatial
