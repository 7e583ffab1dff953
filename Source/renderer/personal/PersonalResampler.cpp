/*
 * Converts a response between sample rates with a single soxr call, then corrects its level. The
 * caller sizes the output with PersonalResampledLength, and that size caps what soxr may write.
 */
#include "renderer/personal/PersonalResampler.h"

#include <soxr.h>

#include <algorithm>

namespace spatial
{
std::size_t PersonalResampledLength (std::size_t frames, int sourceRate, int targetRate)
{
    // The product is formed in double and truncated once: 256 frames from 44100 to 48000 Hz give
    // 278.6, so 278.
    return static_cast<std::size_t> (static_cast<double> (frames) * targetRate / sourceRate);
}

void ResamplePersonalResponse (const AudioChannel& input, int sourceRate, int targetRate, AudioChannel* output)
{
    const std::size_t frames = output->GetFrameCount();
    // If soxr produces fewer frames than the output holds, the rest stays silent.
    std::fill (output->begin(), output->begin() + frames, 0.0f);

    const soxr_quality_spec_t quality = soxr_quality_spec (SOXR_VHQ | SOXR_LINEAR_PHASE, 0);
    std::size_t produced = 0;
    const soxr_error_t error = soxr_oneshot (sourceRate, targetRate, 1, input.begin(), input.GetFrameCount(), nullptr,
                                             output->begin(), frames, &produced, nullptr, &quality, nullptr);
    if (error != nullptr)
    {
        std::fill (output->begin(), output->begin() + frames, 0.0f);
        return;
    }

    // Going from 44100 to 48000 Hz yields more samples and so a larger sum; the factor 0.91875
    // offsets that.
    const double scale = static_cast<double> (sourceRate) / targetRate;
    for (std::size_t j = 0; j < produced; ++j)
        (*output)[j] = static_cast<float> ((*output)[j] * scale);
}
} // namespace spatial
