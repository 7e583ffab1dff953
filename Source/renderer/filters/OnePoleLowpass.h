#pragma once

#include "renderer/buffers/AudioChannel.h"

namespace spatial
{
/** Smoothing low-pass y = (1 - c) x + c y_prev with c in [0, 1]. Below c = 1e-6 it is bypassed: it writes
    nothing and its state follows the input's last sample, so switching it on again starts from the current
    level. Audio thread; nothing allocates. */
class OnePoleLowpass
{
public:
    explicit OnePoleLowpass (float coefficient) noexcept;

    /** Stores the coefficient clamped to [0, 1]; NaN counts as 0 (bypass). */
    void SetCoefficient (float coefficient) noexcept;
    float GetCoefficient() const noexcept { return coefficient; }

    /** Filters the input (at least one frame) into the output (may be the same channel); false, with the
        output untouched, while bypassed. A block that leaves the state not finite leaves it at 0. */
    bool Filter (const AudioChannel& input, AudioChannel* output) noexcept;

private:
    float previousOutput = 0.0f;
    float coefficient = 0.0f;
};
} // namespace spatial
