#include "renderer/filters/RampedGain.h"

#include "renderer/filters/Gains.h"

#include <algorithm>
#include <cmath>

namespace spatial
{
namespace
{
/** One unit of gain change is spread over this many frames, and so is any larger change. */
constexpr float kFramesPerUnitGain = 2048.0f;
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

    // A change of up to one unit ramps by one unit per 2048 frames. A larger one ramps over those 2048 frames,
    // renewed at every call from the gain reached, so a far target (a master gain of 1000 set back to 1) is
    // neared by an eighth of what is left every 256 frames, within a fraction of a second instead of minutes,
    // and the gain never jumps. Opposite gains near the float limit differ by more than a float holds: such a
    // ramp heads for 0 first.
    const float rampEnd = std::isfinite (target - gain) ? target : 0.0f;
    const auto rampFrames = static_cast<std::size_t> (std::min (std::abs (rampEnd - gain), 1.0f) * kFramesPerUnitGain);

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
