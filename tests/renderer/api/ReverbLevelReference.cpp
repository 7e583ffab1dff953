#include "ReverbLevelReference.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace spatial::test
{
namespace
{
constexpr double kPi = std::numbers::pi;

//==============================================================================================================
// The spectral tail. Every hop of 1024 input frames it takes the magnitudes |X| of a 4096-point transform of the
// last 4096 input samples (no window), scales them by the input gain G and adds them to three stored spectra,
// each first multiplied by the feedback f; two stored spectra are updated per hop and then turned into a block
// each, with phases drawn from a table of values uniform in [0, π). The two blocks are summed, windowed and
// overlap-added at the hop.
//
// For white Gaussian noise of unit power a bin k of a 4096-point transform is complex Gaussian with E|X|² = N;
// transforms one, two and three hops apart share 3/4, 1/2 and 1/4 of their samples, so their bins correlate with
// modulus ρ = 1 − d/4, and from four hops on not at all.

constexpr int kFftSize = 4096;
constexpr int kHop = 1024;
constexpr int kOverlap = 4;

/** E[|X||Y|] / E[|X|²] for two complex Gaussian values whose correlation has modulus ρ: (π/4) ₂F₁(−½, −½; 1; ρ²). */
double ComplexMagnitudeProduct (double rho)
{
    if (rho >= 1.0)
        return 1.0;
    const double z = rho * rho;
    double term = 1.0;
    double sum = 1.0;
    for (int n = 0; n < 400 && term > 1e-18; ++n)
    {
        term *= (n - 0.5) * (n - 0.5) / ((n + 1.0) * (n + 1.0)) * z;
        sum += term;
    }
    return kPi / 4.0 * sum;
}

/** The same for two real Gaussian values (the DC bin): (2/π) (√(1 − ρ²) + ρ asin ρ). */
double RealMagnitudeProduct (double rho)
{
    if (rho >= 1.0)
        return 1.0;
    return 2.0 / kPi * (std::sqrt (1.0 - rho * rho) + rho * std::asin (rho));
}

double HopOverlap (int hopsApart)
{
    return std::max (0.0, 1.0 - hopsApart / static_cast<double> (kOverlap));
}

/** Hops back, newest first, at which the stored spectrum read in a hop was updated. The slot written first in a
    hop was also updated in the hop before (back 0, 1, 3, 4, ...); the slot written second was not (0, 2, 3, 5,
    ...): each slot is updated in two hops out of three. */
std::vector<int> UpdateHops (bool writtenFirst, std::size_t count)
{
    std::vector<int> hops;
    for (int back = 0; hops.size() < count; ++back)
        if (back % 3 == 0 || back % 3 == (writtenFirst ? 1 : 2))
            hops.push_back (back);
    return hops;
}

/** Σᵢ fⁱ over the first `count` updates. */
double FeedbackSum (double feedback, std::size_t count)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i)
        sum += std::pow (feedback, static_cast<double> (i));
    return sum;
}

/** Σᵢ Σⱼ fⁱ⁺ʲ E[|X_a(i)||X_b(j)|] / E[|X|²] over the updates of two slots (as many of each), for a product rule
    of the overlap. */
template <typename Product>
double SlotProduct (const std::vector<int>& a, const std::vector<int>& b, double feedback, Product product)
{
    // Transforms four or more hops apart are independent: their product is the constant far value, and only the
    // few pairs closer than that differ from it.
    const double far = product (0.0);
    const double sum = FeedbackSum (feedback, a.size());
    double near = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        const std::size_t first = i < 4 ? 0 : i - 4;
        for (std::size_t j = first; j < std::min (b.size(), i + 5); ++j)
        {
            const int apart = std::abs (a[i] - b[j]);
            if (apart < kOverlap)
                near += std::pow (feedback, static_cast<double> (i + j)) * (product (HopOverlap (apart)) - far);
        }
    }
    return far * sum * sum + near;
}

/** Mean and second moments of one bin of the two stored spectra read in a hop. */
struct SlotMoments
{
    double mean = 0.0;
    double firstSquared = 0.0;
    double secondSquared = 0.0;
    double product = 0.0;

    double Covariance() const { return product - mean * mean; }
    double SumVariance() const { return firstSquared + secondSquared + 2.0 * product - 4.0 * mean * mean; }
};

template <typename Product>
SlotMoments BinMoments (double feedback, double inputGain, double meanMagnitude, Product product)
{
    // Terms beyond f^i < 1e-16 change nothing in double precision.
    const auto count = static_cast<std::size_t> (std::ceil (std::log (1e-16) / std::log (feedback))) + 8;
    const auto first = UpdateHops (true, count);
    const auto second = UpdateHops (false, count);
    const double scale = inputGain * inputGain * kFftSize;
    SlotMoments m;
    m.mean = inputGain * meanMagnitude * FeedbackSum (feedback, count);
    m.firstSquared = scale * SlotProduct (first, first, feedback, product);
    m.secondSquared = scale * SlotProduct (second, second, feedback, product);
    m.product = scale * SlotProduct (first, second, feedback, product);
    return m;
}

/** Bins with a tail: those up to 8000 × √2 Hz. */
int TailBins (int sampleRate)
{
    const double binWidth = static_cast<double> (sampleRate) / kFftSize;
    return std::min (static_cast<int> (8000.0 * std::sqrt (2.0) / binWidth), kFftSize / 2 + 1);
}

/** The synthesis window: three copies of 0.75 × a 2049-point Hann window, a hop apart, scaled by 1/4096. */
std::vector<double> SynthesisWindow()
{
    std::vector<double> window (kFftSize, 0.0);
    for (int offset = 0; offset < 3 * kHop; offset += kHop)
        for (int i = 0; i <= 2 * kHop && offset + i < kFftSize; ++i)
            window[static_cast<std::size_t> (offset + i)] += 0.75 * 0.5 * (1.0 - std::cos (2.0 * kPi * i / (2.0 * kHop)));
    for (double& w : window)
        w /= kFftSize;
    return window;
}

double TailPowerRatio (const ReverbTableRow& row, int sampleRate)
{
    if (! (row.tailFeedback > 0.0))
        return 0.0;
    const int bins = TailBins (sampleRate);
    const auto complexBin = BinMoments (row.tailFeedback, row.tailInputGain, std::sqrt (kPi * kFftSize) / 2.0,
                                        ComplexMagnitudeProduct);
    const auto dcBin = BinMoments (row.tailFeedback, row.tailInputGain, std::sqrt (2.0 * kFftSize / kPi),
                                   RealMagnitudeProduct);

    // One block of a hop, sample j: the real DC magnitude of both slots plus 2 M_k cos(φ_k + θ_k), θ_k = 2πkj/N,
    // for every other bin. With φ uniform in [0, π), E[cos(φ + θ)] = −(2/π) sin θ and E[cos²(φ + θ)] = 1/2;
    // magnitudes and phases are independent, and so are the magnitudes of different bins.
    std::vector<double> mean (kFftSize);
    std::vector<double> variance (kFftSize);
    for (int j = 0; j < kFftSize; ++j)
    {
        double sines = 0.0;
        double squaredSines = 0.0;
        for (int k = 1; k < bins; ++k)
        {
            const double s = std::sin (2.0 * kPi * k * j / kFftSize);
            sines += s;
            squaredSines += s * s;
        }
        const auto index = static_cast<std::size_t> (j);
        mean[index] = 2.0 * dcBin.mean - 4.0 / kPi * 2.0 * complexBin.mean * sines;
        variance[index] = (bins - 1) * 2.0 * (complexBin.firstSquared + complexBin.secondSquared)
                        - 16.0 / (kPi * kPi) * squaredSines
                              * (2.0 * complexBin.mean * complexBin.mean - 2.0 * complexBin.Covariance())
                        + dcBin.SumVariance();
    }

    // Each output sample sums four windowed blocks of different hops, whose phases are independent.
    const auto window = SynthesisWindow();
    double power = 0.0;
    for (int p = 0; p < kHop; ++p)
    {
        double spread = 0.0;
        double level = 0.0;
        for (int q = 0; q < kOverlap; ++q)
        {
            const auto j = static_cast<std::size_t> (p + q * kHop);
            spread += window[j] * window[j] * variance[j];
            level += window[j] * mean[j];
        }
        power += spread + level * level;
    }
    return power / kHop;
}

//==============================================================================================================
// The onset: the input, delayed, convolved with a left and a right kernel, each the sum over the octave bands of
// band noise (times its own peak) shaped by the band's envelope. For unit white noise the output power is the
// kernel's energy.

constexpr std::size_t kOnsetLength = 6144;

std::vector<double> GaussianNoise (std::uint32_t seed, std::size_t length)
{
    std::vector<double> u (length);
    std::uint32_t x = seed;
    for (double& v : u)
    {
        x = 1664525u * x + 1013904223u;
        v = std::ldexp (static_cast<double> (x), -32);
    }
    std::vector<double> g (length);
    for (std::size_t i = 0; i + 1 < length; i += 2)
    {
        const double r = std::sqrt (-2.0 * std::log (u[i]));
        const double theta = 2.0 * kPi * u[i + 1];
        g[i] = r * std::cos (theta);
        g[i + 1] = r * std::sin (theta);
    }
    if (length % 2 == 1)
        g[length - 1] = g[0];
    return g;
}

/** Unit Gaussian noise through a one-octave band-pass of 0 dB peak gain, from rest. */
std::vector<double> BandNoise (double centre, int sampleRate, std::uint32_t seed, std::size_t length)
{
    const double w = 2.0 * kPi * centre / sampleRate;
    const double alpha = std::sin (w) * std::sinh (std::log (2.0) / 2.0 * w / std::sin (w));
    const double a0 = 1.0 + alpha;
    const double a1 = -2.0 * std::cos (w) / a0;
    const double a2 = (1.0 - alpha) / a0;
    const double b0 = alpha / a0;
    const double b2 = -alpha / a0;
    auto noise = GaussianNoise (seed, length);
    double w1 = 0.0;
    double w2 = 0.0;
    for (double& v : noise)
    {
        const double s = v - a1 * w1 - a2 * w2;
        v = b0 * s + b2 * w2;
        w2 = w1;
        w1 = s;
    }
    return noise;
}

double Quartic (const std::array<double, 5>& c, double x)
{
    return std::max (0.0, c[0] + x * (c[1] + x * (c[2] + x * (c[3] + x * c[4]))));
}

/** The band's envelope over the kernel: a tabulated shape for reverb times from 0.15 s (scaled to 48 kHz), a
    plain 60 dB decay over the reverb time below. */
std::vector<double> Envelope (const ReverbTableRow& row, const OnsetEnvelopes& tabulated, int sampleRate,
                              std::size_t kernelLength)
{
    static constexpr std::array<std::array<double, 5>, 2> quartics { {
        { 0.027704019, -0.039442185, 0.051911011, -0.077818342, 0.034322143 },
        { 0.20789129, -0.3210105, 0.12460813, 0.011962085, -0.0093840575 },
    } };
    std::vector<double> envelope (kernelLength, 0.0);
    const double scaled = row.rt60 * sampleRate / 48000.0;
    if (scaled < 0.15)
    {
        // Only a reverb time that is short also before scaling decays; one between the two limits adds nothing.
        const double time = row.rt60 <= 0.15 * sampleRate / 48000.0 ? row.rt60 : 0.0;
        const double decay = time > 1e-6 ? std::exp (-std::log (1000.0) / (sampleRate * time)) : 0.0;
        double v = decay;
        for (double& e : envelope)
        {
            e = v;
            v *= decay;
        }
        return envelope;
    }
    const int index = std::min (2484, static_cast<int> (std::floor (scaled / 0.01)) - 15);
    const std::size_t set = index <= 50 ? 0 : 1;
    for (std::size_t i = 0; i < std::min (kernelLength, kOnsetLength); ++i)
        envelope[i] = Quartic (quartics[set], (static_cast<double> (i) - 3584.5) / 3584.5)
                    + row.onsetCurveGain * tabulated[set][i];
    return envelope;
}

std::size_t OnsetKernelLength (std::size_t framesPerBuffer)
{
    return kOnsetLength % framesPerBuffer == 0 ? std::max (kOnsetLength, framesPerBuffer)
                                               : kOnsetLength + framesPerBuffer - kOnsetLength % framesPerBuffer;
}

std::size_t OctaveBands (int sampleRate)
{
    return std::min<std::size_t> (9, static_cast<std::size_t> (std::lround (std::log2 (0.5 * sampleRate / 31.25))));
}
} // namespace

ReverbPowerRatio ImpliedReverbPowerRatio (const ReverbTableRow& row, const OnsetEnvelopes& envelopes, int sampleRate,
                                          std::size_t framesPerBuffer)
{
    ReverbPowerRatio ratio;
    ratio.tail = TailPowerRatio (row, sampleRate);

    const std::size_t length = OnsetKernelLength (framesPerBuffer);
    const auto envelope = Envelope (row, envelopes, sampleRate, length);
    std::vector<double> left (length, 0.0);
    std::vector<double> right (length, 0.0);
    for (std::size_t b = 0; b < OctaveBands (sampleRate); ++b)
    {
        const double centre = 31.25 * std::pow (2.0, static_cast<double> (b));
        const auto one = BandNoise (centre, sampleRate, 1, length);
        const auto two = BandNoise (centre, sampleRate, 2, length);
        double peak = 0.0;
        for (const auto* noise : { &one, &two })
            for (const double v : *noise)
                peak = std::max (peak, std::abs (v));
        for (std::size_t i = 0; i < length; ++i)
        {
            left[i] += envelope[i] * peak * one[i];
            right[i] += envelope[i] * peak * two[i];
        }
    }
    for (std::size_t i = 0; i < length; ++i)
    {
        ratio.onsetLeft += left[i] * left[i];
        ratio.onsetRight += right[i] * right[i];
    }
    return ratio;
}
} // namespace spatial::test
