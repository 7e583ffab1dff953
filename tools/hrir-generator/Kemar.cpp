/*
 * Turns a SOFA file of measured head responses into left-ear spectra at the design rate.
 * LoadLeftEar finds where each response starts, cuts the lead-in shared by them all, and sums each
 * remaining response directly at the wanted frequencies, tapering towards the source's Nyquist
 * frequency. One cut for every direction keeps the differences in arrival time between directions.
 * RingWeights then works from the finished direction list.
 */
#include "Kemar.h"

#include <mysofa.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace hrirgen
{
namespace
{
// Source samples kept ahead of the earliest onset (10 % of a response's peak).
constexpr std::size_t kLeadMargin = 8;
constexpr double kOnsetThreshold = 0.1;
// The transfer function is tapered to 0 between these fractions of the source's Nyquist frequency.
constexpr double kTaperStart = 0.9;
constexpr double kTaperEnd = 1.0;

// The threshold is relative to the response's own peak, so quiet and loud directions are treated
// alike. An all-zero response gives a threshold of 0 and returns index 0.
std::size_t Onset (const float* ir, std::size_t taps)
{
    float peak = 0.0f;
    for (std::size_t t = 0; t < taps; ++t)
        peak = std::max (peak, std::abs (ir[t]));
    for (std::size_t t = 0; t < taps; ++t)
        if (std::abs (ir[t]) >= kOnsetThreshold * peak)
            return t;
    return 0;
}

// Transfer function of a sampled response at frequency f (Hz): the sum of h[n] e^(−i 2π f n / rate).
Complex TransferAt (const float* ir, std::size_t taps, double rate, double frequency)
{
    Complex sum = 0.0;
    for (std::size_t n = 0; n < taps; ++n)
    {
        const double angle = -2.0 * M_PI * frequency * static_cast<double> (n) / rate;
        sum += static_cast<double> (ir[n]) * Complex (std::cos (angle), std::sin (angle));
    }
    return sum;
}

double Taper (double frequency, double nyquist)
{
    // With a Nyquist frequency of 22050 Hz the fade begins at 19845 Hz; halfway, at 20947.5 Hz, x
    // is 0.5 and the gain 0.5.
    const double x = (frequency / nyquist - kTaperStart) / (kTaperEnd - kTaperStart);
    if (x <= 0.0)
        return 1.0;
    if (x >= 1.0)
        return 0.0;
    return 0.5 * (1.0 + std::cos (M_PI * x));
}
} // namespace

std::vector<double> RingWeights (const std::vector<Direction>& directions)
{
    std::map<long, int> ringSizes;
    // Rings are keyed in tenths of a degree, so rounding noise in the angles does not split a
    // ring: 10° becomes key 100.
    const auto ring = [] (const Direction& d) { return std::lround (d.elevation * 1800.0 / M_PI); };
    for (const auto& d : directions)
        ++ringSizes[ring (d)];
    std::vector<double> weights (directions.size());
    double total = 0.0;
    for (std::size_t i = 0; i < directions.size(); ++i)
    {
        // The floor of 0.01 keeps a measurement at the pole, where the cosine is practically 0,
        // from losing its weight.
        weights[i] = std::max (std::cos (directions[i].elevation), 0.01) / ringSizes[ring (directions[i])];
        total += weights[i];
    }
    for (double& w : weights)
        w /= total;
    return weights;
}

Measurements LoadLeftEar (const std::string& path, std::size_t fftSize, double targetRate)
{
    int error = 0;
    MYSOFA_HRTF* hrtf = mysofa_load (path.c_str(), &error);
    if (hrtf == nullptr || error != MYSOFA_OK)
    {
        std::fprintf (stderr, "cannot read %s (libmysofa error %d)\n", path.c_str(), error);
        std::exit (1);
    }
    // The directions below are read as azimuth and elevation in degrees, so this must come first.
    mysofa_tospherical (hrtf);
    Measurements result;
    result.sourceRate = hrtf->DataSamplingRate.values[0];
    // The left ear sits on the positive y axis of the listener.
    unsigned left = 0;
    for (unsigned r = 0; r < hrtf->R; ++r)
        if (hrtf->ReceiverPosition.values[r * 3 + 1] > 0.0f)
            left = r;
    const auto response = [&] (unsigned i) { return hrtf->DataIR.values + (static_cast<std::size_t> (i) * hrtf->R + left) * hrtf->N; };

    std::vector<std::size_t> onsets;
    for (unsigned i = 0; i < hrtf->M; ++i)
        onsets.push_back (Onset (response (i), hrtf->N));
    std::sort (onsets.begin(), onsets.end());
    result.leadIn = onsets.front() > kLeadMargin ? onsets.front() - kLeadMargin : 0;
    // Counted from the cut, as the spectra are: with onsets from 30 and a median of 40, leadIn is
    // 22 and the delay 18 samples. FitOrder relies on both sharing that origin.
    result.bulkDelay = static_cast<double> (onsets[onsets.size() / 2] - result.leadIn) / result.sourceRate;

    const std::size_t bins = fftSize / 2 + 1;
    const double nyquist = 0.5 * result.sourceRate;
    for (unsigned i = 0; i < hrtf->M; ++i)
    {
        result.directions.push_back ({ hrtf->SourcePosition.values[i * 3] * M_PI / 180.0,
                                       hrtf->SourcePosition.values[i * 3 + 1] * M_PI / 180.0 });
        Spectrum spectrum (bins);
        for (std::size_t k = 0; k < bins; ++k)
        {
            // Evaluating at the target grid's frequencies replaces a separate resampling step: at
            // 48000 Hz and 512 points, bin 10 is 937.5 Hz.
            const double f = static_cast<double> (k) * targetRate / static_cast<double> (fftSize);
            const double taper = Taper (f, nyquist);
            if (taper > 0.0)
                spectrum[k] = taper * TransferAt (response (i) + result.leadIn, hrtf->N - result.leadIn, result.sourceRate, f);
        }
        result.spectra.push_back (std::move (spectrum));
    }
    result.weights = RingWeights (result.directions);
    std::printf ("%s: %u directions, %u taps at %.0f Hz, left ear is receiver %u, lead-in of %zu samples cut\n",
                 path.c_str(), hrtf->M, hrtf->N, result.sourceRate, left, result.leadIn);
    mysofa_free (hrtf);
    return result;
}
} // namespace hrirgen
