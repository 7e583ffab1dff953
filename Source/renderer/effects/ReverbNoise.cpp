/*
 * Derives band counts and curve indices from sample rate and reverberation time, and fills
 * channels with seeded noise. The fills build on each other: uniform samples are reshaped into
 * Gaussian ones, which are then band-passed.
 */
#include "renderer/effects/ReverbNoise.h"

#include "renderer/filters/BiquadSection.h"
#include "renderer/filters/FilterDesign.h"

#include <algorithm>
#include <cmath>

namespace spatial
{
std::size_t GetReverbBandCount(int sampleRate)
{
    // Counts octaves above 31.25 Hz: 48 kHz gives log2 (768) = 9.58, so 10 bands before the cap,
    // and 44.1 kHz gives 9.46, so 9.
    const float bands = std::round(std::log2(0.5f * static_cast<float>(sampleRate) / 31.25f));
    // Rates below 62.5 Hz give no band at all rather than a negative count.
    if (!(bands > 0.0f))
        return 0;
    return std::min<std::size_t>(ReverbBandCentres.size(), static_cast<std::size_t>(bands));
}

float UsableReverbTime(float rt60)
{
    return std::isfinite(rt60) && rt60 > 0.0f ? rt60 : 0.0f;
}

int OnsetCurveIndex(float rt60, float sampleRate)
{
    constexpr int kLastIndex = 2484;
    const float scaled = UsableReverbTime(rt60) * (sampleRate / 48000.0f);
    // A bad rate counts as no reverberation; the second test keeps the float-to-int conversion defined.
    if (!(scaled >= 0.15f))
        return -1;
    if (!(scaled < 100.0f))
        return kLastIndex;
    // Each step covers 0.01: an rt60 of 0.5 s at 96 kHz scales to 1.0 and gives 100 − 15 = 85.
    return std::min(kLastIndex, static_cast<int>(scaled / 0.01f) - 15);
}

void FillUniformNoise(float min, float max, int seed, AudioChannel& channel)
{
    ReverbRandom random(static_cast<uint32_t>(seed));
    const float scale = (max - min) * 2.3283064e-10f; // 2^-32
    for (float& sample : channel)
        sample = min + static_cast<float>(random.Next()) * scale;
}

void FillGaussianNoise(float mean, float deviation, int seed, AudioChannel& channel)
{
    FillUniformNoise(0.0f, 1.0f, seed, channel);
    const std::size_t n = channel.GetFrameCount();
    for (std::size_t i = 0; i + 1 < n; i += 2)
    {
        // Box-Muller transform: one uniform pair gives a radius and an angle, both computed before
        // either sample is overwritten.
        const float r = std::sqrt(-2.0f * std::log(channel[i]));
        const float theta = 6.2831855f * channel[i + 1];
        channel[i] = deviation * r * std::cos(theta) + mean;
        channel[i + 1] = deviation * r * std::sin(theta) + mean;
    }
    // An odd last sample has no partner and is still uniform, so it takes a copy of the first.
    if (n % 2 == 1)
        channel[n - 1] = channel[0];
}

void FillBandNoise(float centreFrequency, int sampleRate, int seed, AudioBuffer& buffer)
{
    BiquadSection filter(MakeBandPassCoeffs(sampleRate, centreFrequency, 1));
    for (std::size_t c = 0; c < buffer.GetChannelCount(); ++c)
    {
        AudioChannel& channel = buffer.GetChannel(c);
        FillGaussianNoise(0.0f, 1.0f, seed, channel);
        filter.Filter(channel, &channel);
        // Clears the filter state so that the end of one channel does not ring into the next.
        filter.Reset();
    }
}
} // namespace spatial
