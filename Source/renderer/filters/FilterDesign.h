#pragma once

#include "renderer/filters/BiquadCoeffs.h"

namespace spatial
{
/** OnePoleLowpass coefficient for a cutoff in Hz: rate / (2 pi f + rate) above 20 Hz, else 0 (bypass). */
float CutoffToPoleCoefficient (float cutoffHz, int sampleRate) noexcept;

/** Second-order Linkwitz-Riley crossover at `frequency`: both outputs are 6 dB down there and share one
    denominator. */
void MakeCrossoverCoeffs (int sampleRate, float frequency, BiquadCoeffs& lowPass, BiquadCoeffs& highPass) noexcept;

/** Band-pass with 0 dB peak gain at the centre and the given bandwidth in octaves. */
BiquadCoeffs MakeBandPassCoeffs (int sampleRate, float centreFrequency, int bandwidthOctaves) noexcept;
} // namespace spatial
