/*
 * Moves real signals to half spectra and back, and builds minimum-phase spectra and smoothed
 * powers on top. RealSpectrum and RealSignal wrap the complex FFT and rely on the upper bins
 * mirroring the lower ones. MinimumPhase goes through both: log magnitudes to a cepstrum, folding,
 * then back to a spectrum and its exponential. Smoothing works on the powers alone and needs no
 * transform.
 */
#include "FourierTools.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace hrirgen
{
// The length is not checked here, so the caller must pass a power of two. The first loop sorts the
// data into bit-reversed order, which lets the stages below work in place.
void Fft (std::vector<Complex>& data, bool inverse)
{
    const std::size_t n = data.size();
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (data[i], data[j]);
    }
    const double sign = inverse ? 1.0 : -1.0;
    for (std::size_t length = 2; length <= n; length <<= 1)
    {
        const std::size_t half = length / 2;
        for (std::size_t k = 0; k < half; ++k)
        {
            // Each twiddle from its own angle, so that no rounding accumulates along the stage.
            const double angle = sign * 2.0 * M_PI * static_cast<double> (k) / static_cast<double> (length);
            const Complex w (std::cos (angle), std::sin (angle));
            for (std::size_t start = 0; start < n; start += length)
            {
                const Complex odd = data[start + k + half] * w;
                // The difference goes first, because the line after it overwrites the even value
                // that both need.
                data[start + k + half] = data[start + k] - odd;
                data[start + k] += odd;
            }
        }
    }
    // Scaling on the inverse alone makes a forward and an inverse transform return the original
    // data.
    if (inverse)
        for (Complex& value : data)
            value /= static_cast<double> (n);
}

Spectrum RealSpectrum (const std::vector<double>& signal, std::size_t n)
{
    std::vector<Complex> data (n);
    for (std::size_t i = 0; i < n && i < signal.size(); ++i)
        data[i] = signal[i];
    Fft (data, false);
    // The dropped bins are conjugates of the kept ones: 1024 samples leave 513 bins.
    data.resize (n / 2 + 1);
    return data;
}

std::vector<double> RealSignal (const Spectrum& bins)
{
    const std::size_t n = 2 * (bins.size() - 1);
    std::vector<Complex> data (n);
    for (std::size_t k = 0; k < bins.size(); ++k)
        data[k] = bins[k];
    for (std::size_t k = 1; k < n / 2; ++k)
        data[n - k] = std::conj (bins[k]);
    // A real signal has real values at 0 Hz and at half the sampling rate, so an imaginary part
    // left there by a filter is discarded.
    data[0] = bins[0].real();
    data[n / 2] = bins[n / 2].real();
    Fft (data, true);
    std::vector<double> signal (n);
    for (std::size_t i = 0; i < n; ++i)
        signal[i] = data[i].real();
    return signal;
}

Spectrum MinimumPhase (const std::vector<double>& magnitudes)
{
    Spectrum logs (magnitudes.size());
    // A magnitude of 0 would give minus infinity and spoil the whole cepstrum.
    for (std::size_t k = 0; k < magnitudes.size(); ++k)
        logs[k] = std::log (magnitudes[k]);
    // Real cepstrum, folded onto positive quefrencies.
    std::vector<double> cepstrum = RealSignal (logs);
    const std::size_t n = cepstrum.size();
    // For n = 8, samples 1 to 3 are doubled and 5 to 7 cleared, while 0 and 4 stay. This keeps the
    // log magnitude as the real part and makes the imaginary part the minimum phase.
    for (std::size_t i = 1; i < n / 2; ++i)
    {
        cepstrum[i] *= 2.0;
        cepstrum[n - i] = 0.0;
    }
    Spectrum folded = RealSpectrum (cepstrum, n);
    for (Complex& value : folded)
        value = std::exp (value);
    return folded;
}

std::vector<double> SmoothPowers (const std::vector<double>& powers, double fraction)
{
    const double halfWidth = std::pow (2.0, 0.5 / fraction);
    std::vector<double> smoothed (powers.size());
    smoothed[0] = powers[0];
    for (std::size_t k = 1; k < powers.size(); ++k)
    {
        // With fraction 3 the factor is 1.1225, so bin 100 averages bins 89 to 113. The lower
        // limit of 1 keeps bin 0 out of the averages.
        const auto low = static_cast<std::size_t> (std::max (1.0, std::floor (static_cast<double> (k) / halfWidth)));
        // Near the top the band is cut at the last bin, and the divisor below counts the bins
        // really summed.
        const auto high = std::min (powers.size() - 1, static_cast<std::size_t> (std::ceil (static_cast<double> (k) * halfWidth)));
        double sum = 0.0;
        for (std::size_t j = low; j <= high; ++j)
            sum += powers[j];
        smoothed[k] = sum / static_cast<double> (high - low + 1);
    }
    return smoothed;
}
} // namespace hrirgen
