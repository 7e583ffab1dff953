// Double-precision references for the EQ data tests: levels by the direct DFT sum, dense responses by Eigen's
// FFT, the winding number of a response about 0 and its minimum-phase reconstruction from the magnitude.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace tessary::test
{
std::vector<double> ToDouble(const std::vector<float>& taps);

// Level in dB at frequency f (fraction of the sampling rate), by the direct sum.
double LevelDb(const std::vector<double>& taps, double f);

// H at k / n of the sampling rate, k = 0 .. n - 1.
std::vector<std::complex<double>> DenseResponse(const std::vector<double>& taps, std::size_t n);

// Net turns of H(e^{jw}) about 0 for w from 0 to 2 pi, from n points; `resolved` is false when two
// neighbouring points are more than a quarter turn apart (the grid is too coarse to follow the phase).
int WindingNumber(const std::vector<double>& taps, std::size_t n, bool& resolved);

// The minimum-phase response (first taps.size() taps) with the magnitude of `taps`, by the real cepstrum on
// n points.
std::vector<double> MinimumPhaseFromMagnitude(const std::vector<double>& taps, std::size_t n);

// Significant digits of the shortest decimal that converts back to `value`.
int ShortestDigits(float value);

// `value` rounded to `decimals` places, as a double (for "rounds to the quoted figure" checks).
double Rounded(double value, int decimals);
}  // namespace tessary::test
