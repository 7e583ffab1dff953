// Makes the three built-in SH-HRIR WAV files of orders 1 to 3 (ACN order, SN3D, no Condon-Shortley phase; 48 kHz,
// 256 frames, 16 bit) from the MIT KEMAR head (Debian's libmysofa copy): diffuse-field equalised, fitted by
// complex least squares at low and magnitude least squares at high frequencies, each order flattened to the same
// diffuse-field level, and all three written with one scale. See README.md.
//
// usage: tessary_hrir_generator [sofa file] [output folder]

#include "Kemar.h"
#include "ShFit.h"
#include "FourierTools.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace hrirgen
{
namespace
{
constexpr double kRate = 48000.0;
constexpr std::size_t kFftSize = 1024;
constexpr std::size_t kFrames = 256;
// The earliest onset (10 % of the peak) of every set lands on this frame.
constexpr std::size_t kOnsetFrame = 12;
constexpr double kOnsetThreshold = 0.1;
// The last frames fade out with a half Hann window, so the cut adds no click of its own.
constexpr std::size_t kFadeFrames = 48;
// The loudest sample of the three sets lands on this 16-bit value.
constexpr double kPeakValue = 7400.0;
// Above this frequency only the magnitudes are fitted.
constexpr double kMagnitudeCutoffHz = 1500.0;
// Equalisation follows the diffuse field smoothed over a third of an octave, up to this frequency; above it
// (where the measurement fades out below the source's Nyquist frequency) the gain stays as there.
constexpr double kSmoothingFraction = 3.0;
constexpr double kEqualisedTopHz = 18000.0;
// Rounds of flattening on the cut 256-frame sets.
constexpr int kFlatteningRounds = 3;

using Channels = std::vector<std::vector<double>>;

std::size_t TopBin()
{
    return static_cast<std::size_t> (kEqualisedTopHz * static_cast<double> (kFftSize) / kRate);
}

// The minimum-phase filter that brings a diffuse-field power to 1 (smoothed, held flat above the top bin).
Spectrum FlatteningFilter (const std::vector<double>& diffusePower)
{
    const std::vector<double> smoothed = SmoothPowers (diffusePower, kSmoothingFraction);
    std::vector<double> gains (smoothed.size());
    const std::size_t top = TopBin();
    for (std::size_t k = 0; k < gains.size(); ++k)
        gains[k] = 1.0 / std::sqrt (smoothed[std::min (k, top)]);
    return MinimumPhase (gains);
}

void Apply (const Spectrum& filter, Spectrum& spectrum)
{
    for (std::size_t k = 0; k < spectrum.size(); ++k)
        spectrum[k] *= filter[k];
}

void EqualiseDiffuseField (Measurements& measurements)
{
    std::vector<double> power (measurements.spectra.front().size(), 0.0);
    for (std::size_t i = 0; i < measurements.spectra.size(); ++i)
        for (std::size_t k = 0; k < power.size(); ++k)
            power[k] += measurements.weights[i] * std::norm (measurements.spectra[i][k]);
    const auto levelAt = [&power] (double frequency) {
        return 10.0 * std::log10 (power[static_cast<std::size_t> (std::lround (frequency * kFftSize / kRate))]);
    };
    std::printf ("measured diffuse field: %+.1f dB at 0 Hz, %+.1f dB at 100 Hz, %+.1f dB at 1 kHz, %+.1f dB at 2.5 kHz\n",
                 levelAt (0.0), levelAt (100.0), levelAt (1000.0), levelAt (2500.0));
    const Spectrum filter = FlatteningFilter (power);
    for (Spectrum& spectrum : measurements.spectra)
        Apply (filter, spectrum);
}

void FadeOut (std::vector<double>& channel)
{
    for (std::size_t i = 0; i < kFadeFrames; ++i)
        channel[kFrames - kFadeFrames + i] *= 0.5 * (1.0 + std::cos (M_PI * static_cast<double> (i + 1) / static_cast<double> (kFadeFrames)));
}

// The 256 frames that start kOnsetFrame frames before the earliest onset (read circularly: a fit may place a
// little energy just before time 0).
Channels CutAroundOnset (const Channels& full)
{
    double peak = 0.0;
    for (const auto& channel : full)
        for (const double s : channel)
            peak = std::max (peak, std::abs (s));
    std::size_t onset = full.front().size();
    for (const auto& channel : full)
        for (std::size_t t = 0; t < channel.size(); ++t)
            if (std::abs (channel[t]) >= kOnsetThreshold * peak)
            {
                onset = std::min (onset, t);
                break;
            }
    const std::size_t n = full.front().size();
    const std::size_t start = (onset + n - kOnsetFrame) % n;
    Channels cut (full.size(), std::vector<double> (kFrames));
    for (std::size_t c = 0; c < full.size(); ++c)
    {
        for (std::size_t t = 0; t < kFrames; ++t)
            cut[c][t] = full[c][(start + t) % n];
        FadeOut (cut[c]);
    }
    return cut;
}

ShSpectra SpectraOf (const Channels& channels)
{
    ShSpectra spectra;
    for (const auto& channel : channels)
        spectra.push_back (RealSpectrum (channel, kFftSize));
    return spectra;
}

// Brings the diffuse field of a cut set back to 1 with a short minimum-phase correction, and cuts again.
void Flatten (Channels& channels)
{
    ShSpectra spectra = SpectraOf (channels);
    const Spectrum filter = FlatteningFilter (DiffusePower (spectra));
    for (std::size_t c = 0; c < channels.size(); ++c)
    {
        Apply (filter, spectra[c]);
        const std::vector<double> signal = RealSignal (spectra[c]);
        std::copy (signal.begin(), signal.begin() + kFrames, channels[c].begin());
        FadeOut (channels[c]);
    }
}

Channels MakeOrder (const Measurements& measurements, int order)
{
    ShSpectra spectra = FitOrder (measurements, order, kMagnitudeCutoffHz, kRate);
    const Spectrum filter = FlatteningFilter (DiffusePower (spectra));
    Channels full;
    for (Spectrum& spectrum : spectra)
    {
        Apply (filter, spectrum);
        full.push_back (RealSignal (spectrum));
    }
    Channels cut = CutAroundOnset (full);
    for (int round = 0; round < kFlatteningRounds; ++round)
        Flatten (cut);
    return cut;
}

void WriteLe (std::ofstream& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.put (static_cast<char> ((value >> (8 * i)) & 0xFF));
}

void WriteWav (const std::string& path, const std::vector<int16_t>& interleaved, int channels)
{
    std::ofstream out (path, std::ios::binary);
    const auto dataBytes = static_cast<uint32_t> (interleaved.size() * 2);
    const auto rate = static_cast<uint32_t> (kRate);
    out.write ("RIFF", 4);
    WriteLe (out, 36 + dataBytes, 4);
    out.write ("WAVEfmt ", 8);
    WriteLe (out, 16, 4);
    WriteLe (out, 1, 2);
    WriteLe (out, static_cast<uint32_t> (channels), 2);
    WriteLe (out, rate, 4);
    WriteLe (out, rate * 2 * static_cast<uint32_t> (channels), 4);
    WriteLe (out, static_cast<uint32_t> (2 * channels), 2);
    WriteLe (out, 16, 2);
    out.write ("data", 4);
    WriteLe (out, dataBytes, 4);
    for (const int16_t sample : interleaved)
        WriteLe (out, static_cast<uint16_t> (sample), 2);
    if (! out)
    {
        std::fprintf (stderr, "cannot write %s\n", path.c_str());
        std::exit (1);
    }
}

void WriteOrder (const Channels& set, int order, double scale, const std::string& folder)
{
    const auto channels = static_cast<int> (set.size());
    std::vector<int16_t> interleaved (kFrames * set.size());
    for (std::size_t t = 0; t < kFrames; ++t)
        for (std::size_t c = 0; c < set.size(); ++c)
            interleaved[t * set.size() + c] = static_cast<int16_t> (std::lround (set[c][t] * scale));

    double frontal = 0.0;
    std::printf ("order %d: %d channels\n", order, channels);
    for (std::size_t c = 0; c < set.size(); ++c)
    {
        std::size_t frame = 0;
        for (std::size_t t = 0; t < kFrames; ++t)
            if (std::abs (set[c][t]) > std::abs (set[c][frame]))
                frame = t;
        std::printf ("  channel %2zu: peak %6.0f at frame %zu\n", c, std::abs (set[c][frame]) * scale, frame);
    }
    // A frontal source: channels of order m = 0 facing forward, i.e. W and every cosine harmonic at azimuth 0.
    std::vector<double> front (kFrames, 0.0);
    for (int n = 0; n <= order; ++n)
        for (int m = -n; m <= n; ++m)
            for (std::size_t t = 0; t < kFrames; ++t)
                front[t] += RealHarmonic (n, m, 0.0, 0.0) * set[static_cast<std::size_t> (n * n + n + m)][t];
    for (const double s : front)
        frontal += s * s;
    std::printf ("  frontal source: %.2f dB\n", 10.0 * std::log10 (frontal));
    WriteWav (folder + "/sh_hrir_order_" + std::to_string (order) + ".wav", interleaved, channels);
}
} // namespace
} // namespace hrirgen

int main (int argc, char** argv)
{
    using namespace hrirgen;
    const std::string sofa = argc > 1 ? argv[1] : "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa";
    const std::string folder = argc > 2 ? argv[2] : "resources/WAV/DefaultHead/SH";
    Measurements measurements = LoadLeftEar (sofa, kFftSize, kRate);
    EqualiseDiffuseField (measurements);

    std::vector<Channels> sets;
    double peak = 0.0;
    for (int order = 1; order <= 3; ++order)
    {
        sets.push_back (MakeOrder (measurements, order));
        for (const auto& channel : sets.back())
            for (const double s : channel)
                peak = std::max (peak, std::abs (s));
    }
    const double scale = kPeakValue / peak;
    for (int order = 1; order <= 3; ++order)
        WriteOrder (sets[static_cast<std::size_t> (order - 1)], order, scale, folder);
    return 0;
}
