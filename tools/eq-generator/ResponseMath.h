// Double-precision spectral tools of the generator: a radix-2 FFT, dense responses, minimum-phase
// construction through the complex cepstrum, and the checks run on candidate responses.
#pragma once

#include <cstddef>
#include <vector>

namespace eqgen
{
struct Cx
{
    double re = 0.0;
    double im = 0.0;
};

// In-place complex FFT of a power-of-two size; sign -1 is the forward transform (e^{-j w n}), unscaled.
void Fft(std::vector<Cx>& data, int sign);

// H(e^{j 2 pi k / n}) for k = 0 .. n-1 of taps zero-padded to n.
std::vector<Cx> DenseResponse(const std::vector<double>& taps, std::size_t n);

// Folded (complex) cepstrum of the minimum-phase response whose log magnitude (natural log) is given on the
// n/2 + 1 points k / n of the sampling rate; returns n/2 + 1 coefficients.
std::vector<double> MinimumPhaseCepstrum(const std::vector<double>& logMagnitude);

// First `length` taps of exp(cepstrum) (the minimum-phase response), by the exact causal recursion.
std::vector<double> TapsFromCepstrum(const std::vector<double>& cepstrum, std::size_t length);

// The first head.size() cepstral coefficients of the minimum-phase response beginning with `head`.
std::vector<double> CepstrumOfHead(const std::vector<double>& head);

// Minimum-phase response with the magnitude of `taps` (zeros reflected inside the unit circle).
std::vector<double> ReflectToMinimumPhase(const std::vector<double>& taps);

// Winding number of H(e^{jw}) about 0 over one turn on n points; sets `resolved` false if a step between
// neighbouring points could not be followed.  Zero means no zero outside the unit circle.
int WindingNumber(const std::vector<double>& taps, std::size_t n, bool& resolved, double& minMagnitude);

// Level in dB at w (radians per sample).
double LevelDb(const std::vector<double>& taps, double omega);
}  // namespace eqgen
