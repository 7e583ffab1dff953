// Noise generators and octave-band helpers of the reverb.
#pragma once

#include "renderer/buffers/AudioBuffer.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace spatial
{
/** Centre frequencies of the reverb's octave bands in Hz. */
inline constexpr std::array<float, 9> ReverbBandCentres = {31.25f, 62.5f, 125.0f, 250.0f, 500.0f,
                                                           1000.0f, 2000.0f, 4000.0f, 8000.0f};

/** Number of octave bands an RT60 set carries (only the bands in use at a rate are read). */
inline constexpr std::size_t kRt60BandCount = ReverbBandCentres.size();
using Rt60Set = std::array<float, kRt60BandCount>;

/** Number of bands in use at a rate: min (9, round (log2 (0.5 × rate / 31.25))), never below 0. */
std::size_t GetReverbBandCount(int sampleRate);

/** A reverb time as the reverb uses it: a time that is zero, negative or not finite counts as 0 s. */
float UsableReverbTime(float rt60);

/** Curve index of an RT60 (seconds): −1 below 0.15 s after scaling by rate / 48000, else
    min (2484, trunc (scaled / 0.01) − 15). Times that are not finite count as 0 (−1); huge finite ones give
    2484. */
int OnsetCurveIndex(float rt60, float sampleRate);

/** The reverb's 32-bit linear congruential generator (x = 1664525 x + 1013904223), so that noise is
    reproducible from its seed. */
class ReverbRandom
{
public:
    explicit ReverbRandom(uint32_t seed) : state(seed) {}
    uint32_t Next()
    {
        state = 1664525u * state + 1013904223u;
        return state;
    }

private:
    uint32_t state;
};

/** Fills the channel with uniform noise in [min, max) from the LCG seeded with seed (the seed itself is never
    output). */
void FillUniformNoise(float min, float max, int seed, AudioChannel& channel);
/** Gaussian noise by Box-Muller over uniform noise of the same seed; an odd last sample copies sample 0. */
void FillGaussianNoise(float mean, float deviation, int seed, AudioChannel& channel);
/** Every channel: Gaussian noise (0, 1, seed) through a one-octave band-pass at the centre, from rest. */
void FillBandNoise(float centreFrequency, int sampleRate, int seed, AudioBuffer& buffer);
} // namespace spatial
