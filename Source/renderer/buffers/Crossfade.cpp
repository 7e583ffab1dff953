/*
 * Blends two blocks with a pair of complementary linear ramps, whose weights at each frame add up
 * to one.
 */
#include "renderer/buffers/Crossfade.h"

#include "renderer/buffers/SampleKernels.h"

namespace spatial
{
AudioBuffer MakeCrossfadeRamps (std::size_t frames)
{
    AudioBuffer ramps (2, frames);
    const auto length = static_cast<float> (frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
        // Four frames give 0, 0.25, 0.5 and 0.75; zero frames do not reach the division.
        const float rising = static_cast<float> (i) / length;
        ramps[0][i] = rising;
        ramps[1][i] = 1.0f - rising;
    }
    return ramps;
}

void Crossfade (const AudioBuffer& ramps, const AudioBuffer& fadeIn, const AudioBuffer& fadeOut,
                AudioBuffer* output) noexcept
{
    const auto frames = fadeIn.GetFrameCount();
    for (std::size_t k = 0; k < fadeIn.GetChannelCount(); ++k)
    {
        float* out = (*output)[k].begin();
        // Overwrites the output before the next call adds to it, so output must not share samples
        // with fadeOut.
        MultiplySamples (frames, ramps[0].begin(), fadeIn[k].begin(), out);
        MultiplyAccumulate (frames, ramps[1].begin(), fadeOut[k].begin(), out);
    }
}
} // namespace spatial
