/*
 * Applies gains to blocks of samples, overwriting the output or adding to it. RampedGain::Apply
 * ramps the first frames of a block and can then pass the ramp length as the offset of the
 * constant part, so the two calls meet without a gap.
 */
#include "renderer/filters/Gains.h"

#include "renderer/buffers/SampleKernels.h"

#include <algorithm>
#include <cmath>

namespace spatial
{
bool IsNearUnity (float gain) noexcept
{
    return std::abs (1.0f - gain) < 0.001f;
}

bool IsNearZero (float gain) noexcept
{
    return std::abs (gain) < 0.001f;
}

float ApplyGainRamp (std::size_t rampFrames, float startGain, float endGain, const AudioChannel& input,
                     AudioChannel* output, bool accumulate) noexcept
{
    const auto n = std::min (rampFrames, input.GetFrameCount());
    // Also keeps a zero ramp length out of the division below.
    if (n == 0)
        return startGain;

    // Divides by the full ramp length, not n, so the slope is independent of the block size: 0 to
    // 1 over 2048 frames returns 0.125 after 256.
    const float step = (endGain - startGain) / static_cast<float> (rampFrames);
    const float* in = input.begin();
    float* out = output->begin();
    float gain = startGain;
    for (std::size_t i = 0; i < n; ++i)
    {
        if (accumulate)
            out[i] += gain * in[i];
        else
            out[i] = gain * in[i];
        gain += step;
    }
    return gain;
}

void ApplyConstantGain (std::size_t frameOffset, float gain, const AudioChannel& input, AudioChannel* output,
                        bool accumulate) noexcept
{
    const auto frames = input.GetFrameCount();
    if (frameOffset >= frames)
        return;

    const float* in = input.begin();
    float* out = output->begin();
    // Single frames up to the next multiple of four, so the vector kernel starts on a block boundary.
    const auto scalarEnd = std::min (frames, frameOffset + 4 - (frameOffset % 4));
    // Offset 5 runs frames 5 to 7 here; an offset already on a multiple of four, such as 8, still
    // takes four single frames, 8 to 11.
    for (std::size_t i = frameOffset; i < scalarEnd; ++i)
    {
        if (accumulate)
            out[i] += gain * in[i];
        else
            out[i] = gain * in[i];
    }

    if (accumulate)
        ScaleAccumulate (frames - scalarEnd, gain, in + scalarEnd, out + scalarEnd);
    else
        ScaleSamples (frames - scalarEnd, gain, in + scalarEnd, out + scalarEnd);
}
} // namespace spatial
