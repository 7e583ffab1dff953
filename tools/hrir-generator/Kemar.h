// The MIT KEMAR measurements as the generator uses them: left-ear spectra on the 48 kHz design grid.
#pragma once

#include "FourierTools.h"

#include <string>
#include <vector>

namespace hrirgen
{
struct Direction
{
    double azimuth = 0.0;   // radians, positive to the left
    double elevation = 0.0; // radians, positive up
};

struct Measurements
{
    std::vector<Direction> directions;
    std::vector<double> weights;    // quadrature weight of each direction, summing to 1
    std::vector<Spectrum> spectra;  // left ear, N/2 + 1 bins at the design rate
    double sourceRate = 0.0;
    std::size_t leadIn = 0;         // source samples cut before the earliest onset
    double bulkDelay = 0.0;         // seconds from the start of the cut responses to their median onset
};

/** Reads the left ear of every direction and evaluates each response's transfer function at the bins of an
    N-point FFT at the target rate (band-limited with a taper below the source's Nyquist frequency), after
    cutting the lead-in that all directions share. Exits with a message when the file cannot be read. */
Measurements LoadLeftEar (const std::string& sofaPath, std::size_t fftSize, double targetRate);

/** Weight of each direction: cos(elevation) shared among the directions of its elevation ring, so that the
    densely measured rings near the horizon do not outweigh the sparse ones near the poles; sums to 1. */
std::vector<double> RingWeights (const std::vector<Direction>& directions);
} // namespace hrirgen
