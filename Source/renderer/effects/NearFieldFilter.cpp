/*
 * Splits the input into two bands at a crossover, recombines them with the low band inverted and
 * doubled, and can pass the sum through a fixed delay, with filter states carried across blocks.
 */
#include "renderer/effects/NearFieldFilter.h"

#include "renderer/filters/FilterDesign.h"
#include "renderer/filters/Gains.h"

#include <cmath>

namespace spatial
{
namespace
{
constexpr float kCrossoverHz = 1000.0f;

// trunc (0.00066667 × rate) − 1, held at 0 below 1500 Hz where the formula would go negative.
std::size_t NearFieldDelay(int sampleRate)
{
    // At 44.1 kHz the product is 29.4, so the delay is 28 frames. The signed type lets the −1 of
    // very low rates show up as negative.
    const auto frames = static_cast<long>(std::trunc(0.00066667f * static_cast<float>(sampleRate))) - 1;
    return frames > 0 ? static_cast<std::size_t>(frames) : 0;
}
} // namespace

NearFieldFilter::NearFieldFilter(int sampleRate, std::size_t frames)
    : framesPerBuffer(frames), delayFrames(NearFieldDelay(sampleRate)), lowPass(BiquadCoeffs()),
      highPass(BiquadCoeffs()), scratch(1, frames), delayLine(delayFrames, frames)
{
    BiquadCoeffs low;
    BiquadCoeffs high;
    MakeCrossoverCoeffs(sampleRate, kCrossoverHz, low, high);
    lowPass.SetCoefficients(low);
    highPass.SetCoefficients(high);
}

void NearFieldFilter::Process(const AudioChannel& input, AudioChannel* output, bool delay)
{
    AudioChannel& low = scratch.GetChannel(0);
    lowPass.Filter(input, &low);
    highPass.Filter(input, output);
    // Adds to the high band already in the output, so it has to follow both filters.
    ApplyConstantGain(0, -2.0f, low, output, true);
    if (delay)
    {
        delayLine.Write(*output);
        delayLine.ReadDelayed(delayFrames, output);
    }
}
} // namespace spatial
