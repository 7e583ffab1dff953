/*
 * Moves between taps, spectra and cepstra in double precision. A log magnitude becomes a folded
 * cepstrum through the FFT, and a recursion turns that cepstrum into minimum-phase taps; a second
 * recursion runs the other way for a known head. ReflectToMinimumPhase chains these steps,
 * starting from the dense response of existing taps. The winding count uses the same dense
 * response, while the level check sums the taps directly at one frequency. Sines, cosines, logs
 * and exponentials come from the Det functions, and the twiddle tables are kept between calls.
 */
#include "ResponseMath.h"

#include "DetMath.h"

#include <cmath>
#include <map>
#include <stdexcept>

namespace eqgen
{
namespace
{
// One table of e^{+j 2 pi k / n} per size, built at first use. The returned reference stays valid
// when other sizes are added, because a std::map does not move its elements.
const std::vector<Cx>& Twiddles(std::size_t n)
{
    static std::map<std::size_t, std::vector<Cx>> cache;
    auto found = cache.find(n);
    if (found != cache.end())
        return found->second;
    std::vector<Cx> table(n / 2);
    for (std::size_t k = 0; k < n / 2; ++k)
    {
        double s = 0.0;
        double c = 0.0;
        DetSinCos(kTwoPi * static_cast<double>(k) / static_cast<double>(n), s, c);
        table[k] = {c, s};
    }
    return cache.emplace(n, std::move(table)).first->second;
}
}  // namespace

void Fft(std::vector<Cx>& data, int sign)
{
    const std::size_t n = data.size();
    // The test for 0 is needed on its own, since 0 also passes the bit test. Size 1 is accepted
    // and leaves the data unchanged.
    if (n == 0 || (n & (n - 1)) != 0)
        throw std::invalid_argument("FFT size must be a power of two");
    // Bit-reversal order: j counts up with its carry running from the top bit down. For n = 8, i =
    // 1, 2, 3 gives j = 4, 2, 6. Swapping at i < j alone keeps a pair from being swapped back.
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(data[i], data[j]);
    }
    const std::vector<Cx>& tw = Twiddles(n);
    for (std::size_t len = 2; len <= n; len <<= 1)
    {
        const std::size_t half = len / 2;
        // The table for n serves the shorter stages too: with n = 8 and len = 4 the stride is 2,
        // so k = 1 reads entry 2, a quarter turn.
        const std::size_t stride = n / len;
        for (std::size_t start = 0; start < n; start += len)
        {
            for (std::size_t k = 0; k < half; ++k)
            {
                const Cx w{tw[k * stride].re, sign * tw[k * stride].im};
                Cx& a = data[start + k];
                Cx& b = data[start + k + half];
                const Cx t{b.re * w.re - b.im * w.im, b.re * w.im + b.im * w.re};
                // b is written first because it still needs the old a; t already holds the product
                // with the old b.
                b = {a.re - t.re, a.im - t.im};
                a = {a.re + t.re, a.im + t.im};
            }
        }
    }
}

// The taps must not outnumber n; the rest of the data stays zero.
std::vector<Cx> DenseResponse(const std::vector<double>& taps, std::size_t n)
{
    std::vector<Cx> data(n);
    for (std::size_t i = 0; i < taps.size(); ++i)
        data[i].re = taps[i];
    Fft(data, -1);
    return data;
}

std::vector<double> MinimumPhaseCepstrum(const std::vector<double>& logMagnitude)
{
    const std::size_t half = logMagnitude.size() - 1;
    const std::size_t n = 2 * half;
    std::vector<Cx> data(n);
    for (std::size_t k = 0; k <= half; ++k)
        data[k].re = logMagnitude[k];
    // Mirrors the log magnitude into an even spectrum, so its transform is real and the sign
    // passed to Fft makes no difference.
    for (std::size_t k = 1; k < half; ++k)
        data[n - k].re = logMagnitude[k];
    Fft(data, 1);
    std::vector<double> cepstrum(half + 1);
    cepstrum[0] = data[0].re / static_cast<double>(n);
    // Folds the negative-time half onto the positive one, which makes the response minimum phase.
    // Coefficients 0 and half have no mirror partner and are not doubled. The division by n makes
    // up for the unscaled Fft.
    for (std::size_t k = 1; k < half; ++k)
        cepstrum[k] = 2.0 * data[k].re / static_cast<double>(n);
    cepstrum[half] = data[half].re / static_cast<double>(n);
    return cepstrum;
}

std::vector<double> TapsFromCepstrum(const std::vector<double>& cepstrum, std::size_t length)
{
    std::vector<double> taps(length, 0.0);
    taps[0] = DetExp(cepstrum[0]);
    // Uses n h[n] = sum of j c[j] h[n - j], which follows from differentiating H = exp(C). With c
    // = {0, 0.5} the taps are 1, 0.5 and 0.125, the series of exp(0.5 z^-1). The length must be at
    // least 1.
    for (std::size_t n = 1; n < length; ++n)
    {
        double sum = 0.0;
        for (std::size_t j = 1; j <= n && j < cepstrum.size(); ++j)
            sum += static_cast<double>(j) * cepstrum[j] * taps[n - j];
        taps[n] = sum / static_cast<double>(n);
    }
    return taps;
}

std::vector<double> CepstrumOfHead(const std::vector<double>& head)
{
    std::vector<double> cepstrum(head.size(), 0.0);
    cepstrum[0] = DetLog(head[0]);
    // The recursion of TapsFromCepstrum solved for its newest coefficient: head {1, 0.5} gives
    // c[1] = 0.5. head[0] must be positive, as its log is taken and it is a divisor.
    for (std::size_t n = 1; n < head.size(); ++n)
    {
        double sum = 0.0;
        for (std::size_t j = 1; j < n; ++j)
            sum += static_cast<double>(j) * cepstrum[j] * head[n - j];
        cepstrum[n] = (static_cast<double>(n) * head[n] - sum) / (static_cast<double>(n) * head[0]);
    }
    return cepstrum;
}

std::vector<double> ReflectToMinimumPhase(const std::vector<double>& taps)
{
    constexpr std::size_t n = 1u << 18;
    const std::vector<Cx> response = DenseResponse(taps, n);
    std::vector<double> logMagnitude(n / 2 + 1);
    // Half the log of the power is the log of the magnitude, without a square root. A response
    // that is exactly 0 at a grid point would have no finite log, so the input must not have one.
    for (std::size_t k = 0; k <= n / 2; ++k)
        logMagnitude[k] = 0.5 * DetLog(response[k].re * response[k].re + response[k].im * response[k].im);
    return TapsFromCepstrum(MinimumPhaseCepstrum(logMagnitude), taps.size());
}

int WindingNumber(const std::vector<double>& taps, std::size_t n, bool& resolved, double& minMagnitude)
{
    const std::vector<Cx> response = DenseResponse(taps, n);
    // The half-open bounds put each nonzero value in one quadrant, axes included; 0 itself lands
    // in the last.
    auto quadrant = [](const Cx& z) {
        if (z.re > 0.0 && z.im >= 0.0)
            return 0;
        if (z.re <= 0.0 && z.im > 0.0)
            return 1;
        if (z.re < 0.0 && z.im <= 0.0)
            return 2;
        return 3;
    };
    resolved = true;
    minMagnitude = 1e300;
    int quarterTurns = 0;
    for (std::size_t k = 0; k < n; ++k)
    {
        const Cx& a = response[k];
        const Cx& b = response[(k + 1) % n];
        const double magnitude = std::sqrt(a.re * a.re + a.im * a.im);
        if (magnitude < minMagnitude)
            minMagnitude = magnitude;
        // A step of 3 is one quarter turn backwards. A step of 2 could have gone either way round,
        // so it is not counted and the result cannot be relied on.
        const int step = (quadrant(b) - quadrant(a) + 4) % 4;
        if (step == 1)
            ++quarterTurns;
        else if (step == 3)
            --quarterTurns;
        else if (step == 2)
            resolved = false;
    }
    // The modulo above closes the curve, so with all steps resolved the quarter turns are a
    // multiple of 4. Taps {2, 1} give 0, while {1, 2}, whose zero lies at -2, give -1.
    return quarterTurns / 4;
}

// Evaluates the sum at the exact frequency, with no grid involved. Taps {1, -1} at pi give a power
// of 4, or 6.02 dB.
double LevelDb(const std::vector<double>& taps, double omega)
{
    double re = 0.0;
    double im = 0.0;
    for (std::size_t n = 0; n < taps.size(); ++n)
    {
        double s = 0.0;
        double c = 0.0;
        DetSinCos(omega * static_cast<double>(n), s, c);
        re += taps[n] * c;
        im -= taps[n] * s;
    }
    return 10.0 * DetLog10(re * re + im * im);
}
}  // namespace eqgen
