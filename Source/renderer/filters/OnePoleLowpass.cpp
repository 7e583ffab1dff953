/*
 * Runs a one-pole recursion over a block and carries its last output into the next call, so
 * consecutive blocks join up.
 */
#include "renderer/filters/OnePoleLowpass.h"

#include <algorithm>
#include <cmath>

namespace spatial
{
namespace
{
// A state that is not finite would stay so for good; the filter starts again from rest instead.
float RestartIfNotFinite (float state)
{
    return std::isfinite (state) ? state : 0.0f;
}
} // namespace

OnePoleLowpass::OnePoleLowpass (float newCoefficient) noexcept
{
    SetCoefficient (newCoefficient);
}

void OnePoleLowpass::SetCoefficient (float newCoefficient) noexcept
{
    // min and max in this order would let a NaN through, hence the separate test.
    coefficient = std::isnan (newCoefficient) ? 0.0f : std::max (std::min (newCoefficient, 1.0f), 0.0f);
}

bool OnePoleLowpass::Filter (const AudioChannel& input, AudioChannel* output) noexcept
{
    const auto frames = input.GetFrameCount();
    if (coefficient < 1e-6f)
    {
        if (frames > 0)
            previousOutput = RestartIfNotFinite (input[frames - 1]);
        return false;
    }

    const float* in = input.begin();
    float* out = output->begin();
    float state = previousOutput;
    for (std::size_t i = 0; i < frames; ++i)
    {
        // With c = 0.75 and a state of 0, a constant input of 1 gives 0.25, then 0.4375, closing a
        // quarter of the gap each frame.
        state = coefficient * (state - in[i]) + in[i];
        out[i] = state;
    }
    // Only the carried state is replaced; samples already written stay as they are.
    previousOutput = RestartIfNotFinite (state);
    return true;
}
} // namespace spatial
