// Spherical-harmonic fit of the measured responses: complex least squares at low frequencies, magnitude least
// squares above the cutoff, where a truncated order cannot follow the phase of the responses.
#pragma once

#include "Kemar.h"
#include "FourierTools.h"

#include <vector>

namespace hrirgen
{
/** Real SN3D harmonic of degree n and order m (ACN channel n² + n + m), no Condon-Shortley phase. */
double RealHarmonic (int n, int m, double azimuth, double elevation);

/** One spectrum per ACN channel. */
using ShSpectra = std::vector<Spectrum>;

/** Fits the measured spectra with harmonics up to the order by weighted regularised least squares: of the
    complex responses below magnitudeCutoffHz, of their magnitudes (with the phase the fit itself carries on
    from bin to bin) above it. */
ShSpectra FitOrder (const Measurements& measurements, int order, double magnitudeCutoffHz, double rate);

/** Power of a diffuse field decoded through the spectra, per bin: the mean over the sphere of
    |Σ Y_k S_k|², i.e. Σ |S_k|² / (2n + 1) for SN3D harmonics. */
std::vector<double> DiffusePower (const ShSpectra& spectra);
} // namespace hrirgen
