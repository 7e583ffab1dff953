// Spectral tools of the generator, in double precision and free of library maths that may differ between
// machines: a radix-2 FFT, real-cepstrum minimum phase and fractional-octave smoothing.
#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace hrirgen
{
using Complex = std::complex<double>;
using Spectrum = std::vector<Complex>; // bins 0 .. N/2 of a real signal of N samples

/** In-place complex FFT of a power-of-two length; inverse when asked (scaled by 1 / N). */
void Fft (std::vector<Complex>& data, bool inverse);

/** The N/2 + 1 bins of a real signal zero-padded (or cut) to N samples. */
Spectrum RealSpectrum (const std::vector<double>& signal, std::size_t n);

/** The N real samples of a spectrum of N/2 + 1 bins (Hermitian extension). */
std::vector<double> RealSignal (const Spectrum& bins);

/** The minimum-phase spectrum with the given magnitudes (N/2 + 1 bins, all positive). */
Spectrum MinimumPhase (const std::vector<double>& magnitudes);

/** Powers averaged over a band of ±1/(2 × fraction) octave around each bin (bin 0 keeps its own). */
std::vector<double> SmoothPowers (const std::vector<double>& powers, double fraction);
} // namespace hrirgen
