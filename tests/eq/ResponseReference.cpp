/*
 * Computes reference figures for filter taps in double precision, to hold against tabulated data.
 * One path evaluates a single frequency by direct summation; the other zero-pads the taps and
 * transforms them, and both the phase count and the minimum-phase rebuild start from that dense
 * spectrum. The functions share no state, and each one that transforms creates its own FFT object.
 */
#include "ResponseReference.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <unsupported/Eigen/FFT>

namespace tessary::test
{
std::vector<double> ToDouble(const std::vector<float>& taps)
{
    return {taps.begin(), taps.end()};
}

double LevelDb(const std::vector<double>& taps, double f)
{
    std::complex<double> sum = 0.0;
    for (std::size_t n = 0; n < taps.size(); ++n)
        sum += taps[n] * std::polar(1.0, -2.0 * std::numbers::pi * f * static_cast<double>(n));
    return 20.0 * std::log10(std::abs(sum));
}

std::vector<std::complex<double>> DenseResponse(const std::vector<double>& taps, std::size_t n)
{
    std::vector<double> padded(n, 0.0);
    // n must be at least taps.size(), or the copy runs past the end of `padded`.
    std::copy(taps.begin(), taps.end(), padded.begin());
    Eigen::FFT<double> fft;
    std::vector<std::complex<double>> spectrum;
    fft.fwd(spectrum, padded);
    return spectrum;
}

int WindingNumber(const std::vector<double>& taps, std::size_t n, bool& resolved)
{
    const auto spectrum = DenseResponse(taps, n);
    resolved = true;
    double turns = 0.0;
    for (std::size_t k = 0; k < n; ++k)
    {
        // The argument of the ratio is the phase step already wrapped to half a turn either way,
        // so no unwrapping is needed. The modulo closes the circle, which makes the total a whole
        // number of turns. Taps {0, 1} with n = 8 give eight steps of -45 degrees, hence -1.
        const std::complex<double> step = spectrum[(k + 1) % n] / spectrum[k];
        const double angle = std::arg(step);
        if (std::abs(angle) > std::numbers::pi / 2)
            resolved = false;
        turns += angle;
    }
    return static_cast<int>(std::lround(turns / (2.0 * std::numbers::pi)));
}

std::vector<double> MinimumPhaseFromMagnitude(const std::vector<double>& taps, std::size_t n)
{
    const auto spectrum = DenseResponse(taps, n);
    std::vector<std::complex<double>> logMagnitude(n);
    // A bin of magnitude zero would give minus infinity here and spoil the whole result.
    for (std::size_t k = 0; k < n; ++k)
        logMagnitude[k] = std::log(std::abs(spectrum[k]));
    Eigen::FFT<double> fft;
    std::vector<std::complex<double>> cepstrum;
    fft.inv(cepstrum, logMagnitude);
    // Fold the real cepstrum onto positive quefrencies: the cepstrum of the minimum-phase response.
    std::vector<std::complex<double>> folded(n, 0.0);
    // Bins 0 and n / 2 are their own mirror images and count once; the others are doubled to stand
    // for the half left at zero. With n = 8, bins 1 to 3 are doubled and 5 to 7 stay zero. This
    // needs an even n.
    folded[0] = cepstrum[0].real();
    for (std::size_t k = 1; k < n / 2; ++k)
        folded[k] = 2.0 * cepstrum[k].real();
    folded[n / 2] = cepstrum[n / 2].real();
    std::vector<std::complex<double>> logSpectrum;
    fft.fwd(logSpectrum, folded);
    for (auto& value : logSpectrum)
        value = std::exp(value);
    std::vector<std::complex<double>> response;
    fft.inv(response, logSpectrum);
    std::vector<double> result(taps.size());
    for (std::size_t k = 0; k < taps.size(); ++k)
        result[k] = response[k].real();
    return result;
}

int ShortestDigits(float value)
{
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    int digits = 0;
    bool leading = true;
    for (const char* p = buffer; p < end && *p != 'e'; ++p)
    {
        // Skips sign, point and leading zeros, so -0.009798 counts 4 digits and 0 counts none.
        if (*p < '0' || *p > '9' || (leading && *p == '0'))
            continue;
        leading = false;
        ++digits;
    }
    return digits;
}

double Rounded(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}
}  // namespace tessary::test
