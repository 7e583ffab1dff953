#pragma once

#include "renderer/buffers/AudioChannel.h"
#include "renderer/filters/BiquadCoeffs.h"

#include <cstddef>

namespace spatial
{
/** One second-order IIR section in direct form II, single precision, sample by sample. Its two state
    values persist from block to block until Reset. One object filters one signal path; audio thread;
    nothing allocates. */
class BiquadSection
{
public:
    /** The transition-frame count is accepted for callers that pass one (capped at 256); a new
        coefficient set always takes effect from the next sample, without a transition. */
    explicit BiquadSection (const BiquadCoeffs& coefficients = {}, std::size_t transitionFrames = 0) noexcept;

    /** Stores the set normalised by a0; the state is kept, so the next sample already uses the new set. */
    void SetCoefficients (const BiquadCoeffs& coefficients) noexcept;
    /** The stored set (a1, a2, b0, b1, b2 divided by a0; a0 as given). */
    const BiquadCoeffs& GetCoefficients() const noexcept { return coefficients; }

    /** One direct-form-II step. A step whose new state is not finite returns its output and clears the
        state, so one bad sample never poisons the samples after it; a new state below 1e-30 in magnitude is
        stored as 0, so a decay reaches exact silence. */
    float FilterSample (float x) noexcept;
    /** output[i] = FilterSample(input[i]) for every input frame; output may be the input channel and must be
        at least as long. */
    void Filter (const AudioChannel& input, AudioChannel* output) noexcept;
    /** Clears the state. */
    void Reset() noexcept;

    std::size_t GetTransitionFrames() const noexcept { return transitionFrames; }

private:
    void RestState (float newest) noexcept;

    float w1 = 0.0f;
    float w2 = 0.0f;
    BiquadCoeffs coefficients;
    std::size_t transitionFrames;
};
} // namespace spatial
