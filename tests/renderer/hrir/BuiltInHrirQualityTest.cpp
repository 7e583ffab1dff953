// What a listener hears through the built-in sets, measured against the KEMAR measurements they are made from
// (Debian's libmysofa copy, read here at test time): a decoded diffuse field is flat, a source at every measured
// direction keeps its level per octave and its interaural differences, and the three orders play at one level.
#include "renderer/ambisonics/ShBinauralDecoder.h"
#include "renderer/ambisonics/ShEncodingTable.h"
#include "renderer/geometry/SphericalDirection.h"
#include "renderer/hrir/HrirAssets.h"

#include <gtest/gtest.h>
#include <mysofa.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace spatial
{
namespace
{
// Read from the machine's installed library data. Where it is absent the loader returns an empty
// set, and every test of the fixture fails in SetUp.
constexpr const char* kSofaFile = "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa";
// Must stay a power of two for the radix-2 transform, and no shorter than the responses. At 48 kHz
// a bin is 5.86 Hz wide, which puts four bins (16 to 19) in the narrowest band used, the third
// octave at 100 Hz.
constexpr std::size_t kFftSize = 8192;
constexpr std::size_t kBlock = 256;
// At order 3 a source's level per octave follows the diffuse-field-equalised measurement within 3 dB. A
// truncated order cannot follow the deepest shadow and the sharpest elevation cues near 8 kHz: a few directions
// per octave (at most this share) may lie beyond, none beyond the outlier bound.
constexpr double kLevelTolerance = 3.0;
constexpr double kLevelOutlierShare = 0.10;
constexpr double kLevelOutlierBound = 6.5;
// Interaural time differences keep their sign and their size within 100 µs plus a quarter.
constexpr double kDelayTolerance = 100e-6;
// Added to the fixed part: a measured delay of 400 µs may be off by 100 + 100 = 200 µs.
constexpr double kDelayShare = 0.25;
// Interaural level differences per octave keep their sign wherever the measurement has 3 dB or more, and their
// size within 3 dB but for a few band checks (at most this share), none beyond the outlier bound.
constexpr double kLevelDifferenceTolerance = 3.0;
constexpr double kLevelDifferenceOutlierShare = 0.06;
constexpr double kLevelDifferenceOutlierBound = 7.0;

// The result has to match a name in the built-in asset table exactly, since it is looked up as a
// key and not as a path on disk.
std::string AssetName (int order)
{
    return "WAV/DefaultHead/SH/sh_hrir_order_" + std::to_string (order) + ".wav";
}

// Power spectrum (bins 0 .. N/2) of a response zero-padded to kFftSize, by a plain radix-2 FFT.
std::vector<double> PowerSpectrum (const std::vector<double>& response)
{
    // The vector starts out as zeros, which supplies the padding behind the copied response.
    std::vector<std::complex<double>> x (kFftSize);
    std::copy (response.begin(), response.end(), x.begin());
    // Bit-reversal reordering: j follows i as a counter that carries from the top bit downwards,
    // so i = 1, 2, 3 gives j = 4096, 2048, 6144. The butterflies below rely on this order to work
    // in place.
    for (std::size_t i = 1, j = 0; i < kFftSize; ++i)
    {
        std::size_t bit = kFftSize >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // Each pair comes up twice, once from either side; swapping only when i is the smaller
        // keeps the second visit from undoing the first.
        if (i < j)
            std::swap (x[i], x[j]);
    }
    // Each stage joins transforms of half the length into ones of full length, from pairs up to
    // the whole array. The twiddle factor depends only on k, so it is computed once and used for
    // every group.
    for (std::size_t length = 2; length <= kFftSize; length <<= 1)
        for (std::size_t k = 0; k < length / 2; ++k)
        {
            const std::complex<double> w = std::polar (1.0, -2.0 * M_PI * static_cast<double> (k) / static_cast<double> (length));
            for (std::size_t s = 0; s < kFftSize; s += length)
            {
                const auto odd = x[s + k + length / 2] * w;
                // The difference is written first because the next line overwrites x[s + k], which
                // both results need in its old value.
                x[s + k + length / 2] = x[s + k] - odd;
                x[s + k] += odd;
            }
        }
    // The input is real, so the upper half of the spectrum mirrors the lower one and the bins from
    // 0 to N/2 hold everything.
    std::vector<double> power (kFftSize / 2 + 1);
    for (std::size_t k = 0; k < power.size(); ++k)
        power[k] = std::norm (x[k]);
    return power;
}

// Edges in Hz. The lower one belongs to the band and the upper one does not, so neighbouring bands
// share no bin.
struct Band
{
    double low;
    double high;
};

// The fraction is the number of bands per octave: 1 gives octaves, 3 gives third octaves. Edges
// lie half a band to either side of the centre, so the octave at 1000 Hz runs from 707 to 1414 Hz.
// The factor 1.001 keeps rounding in the repeated multiplication from dropping a last centre that
// falls on the limit.
std::vector<Band> Bands (double firstCentre, double lastCentre, double fraction)
{
    std::vector<Band> bands;
    for (double centre = firstCentre; centre <= lastCentre * 1.001; centre *= std::pow (2.0, 1.0 / fraction))
        bands.push_back ({ centre * std::pow (2.0, -0.5 / fraction), centre * std::pow (2.0, 0.5 / fraction) });
    return bands;
}

// Mean power over each band's bins, in dB.
std::vector<double> BandLevels (const std::vector<double>& power, double rate, const std::vector<Band>& bands)
{
    std::vector<double> levels;
    // Bins follow from the rate of the response, so spectra taken at different rates are still
    // compared over the same bands in Hz.
    const double binWidth = rate / static_cast<double> (kFftSize);
    for (const Band& band : bands)
    {
        double sum = 0.0;
        int count = 0;
        for (auto k = static_cast<std::size_t> (std::ceil (band.low / binWidth)); static_cast<double> (k) * binWidth < band.high; ++k)
        {
            sum += power[k];
            ++count;
        }
        // A mean, not a sum, so that a wide band does not read higher than a narrow one for the
        // same density. The band must hold at least one bin and end below half the rate, or there
        // is nothing valid to average.
        levels.push_back (10.0 * std::log10 (sum / count));
    }
    return levels;
}

// Interaural time difference in seconds, positive when the sound reaches the left ear first: the lag of the
// right ear behind the left at the peak of their cross-correlation below 1.5 kHz.
double InterauralDelay (const std::vector<double>& left, const std::vector<double>& right, double rate)
{
    // Low-pass both with a Hann-windowed sinc of 1.5 kHz.
    const auto lowPass = [rate] (const std::vector<double>& x) {
        // The filter has 129 taps and is symmetric, so it delays both ears by the same 64 frames
        // and leaves their difference alone.
        constexpr int half = 64;
        const double fc = 1500.0 / rate;
        // Longer than the input by 128 frames to hold the whole convolution; the index is shifted
        // by half so that the tap at -64 lands on frame n.
        std::vector<double> y (x.size() + 2 * half, 0.0);
        for (int t = -half; t <= half; ++t)
        {
            const double sinc = t == 0 ? 2.0 * fc : std::sin (2.0 * M_PI * fc * t) / (M_PI * t);
            const double h = sinc * 0.5 * (1.0 + std::cos (M_PI * t / half));
            for (std::size_t n = 0; n < x.size(); ++n)
                y[n + static_cast<std::size_t> (half + t)] += h * x[n];
        }
        return y;
    };
    const std::vector<double> l = lowPass (left);
    const std::vector<double> r = lowPass (right);
    // Limits the search to 1.2 ms either way, which is 57 frames at 48 kHz. A wider search could
    // settle on a neighbouring period of the low-passed signal instead of the true delay.
    const int maxLag = static_cast<int> (0.0012 * rate);
    std::vector<double> correlation;
    for (int lag = -maxLag; lag <= maxLag; ++lag)
    {
        double sum = 0.0;
        for (std::size_t n = 0; n < l.size(); ++n)
        {
            // A positive lag compares the left ear with a later frame of the right one. Frames
            // outside the right response count as silence.
            const long m = static_cast<long> (n) + lag;
            if (m >= 0 && m < static_cast<long> (r.size()))
                sum += l[n] * r[static_cast<std::size_t> (m)];
        }
        correlation.push_back (sum);
    }
    // An index, not yet a lag: index 0 stands for -maxLag and index maxLag for no delay, hence the
    // subtraction in the result.
    const auto best = static_cast<std::size_t> (std::max_element (correlation.begin(), correlation.end()) - correlation.begin());
    double offset = 0.0;
    if (best > 0 && best + 1 < correlation.size())
    {
        const double a = correlation[best - 1], b = correlation[best], c = correlation[best + 1];
        // Vertex of the parabola through the peak and its two neighbours, which refines the lag to
        // a fraction of a frame. Values of 1, 3 and 2 give 0.5 * (1 - 2) / (1 - 6 + 2) = 0.17, a
        // shift towards the larger neighbour. A peak at either end of the range lacks a neighbour
        // and keeps its whole-frame lag.
        offset = 0.5 * (a - c) / (a - 2.0 * b + c);
    }
    // The right ear lagging by "lag" frames means the left ear led: a positive difference.
    return (static_cast<double> (best) - maxLag + offset) / rate;
}

// The four vectors run in parallel, one entry per measured direction, so one index selects the
// direction, its response, its weight and its mirror. An empty directions vector means that the
// file could not be read.
struct Kemar
{
    double rate = 0.0;
    std::vector<SphericalDirection> directions;
    std::vector<std::vector<double>> leftEar;
    std::vector<double> weights;
    std::vector<std::size_t> mirror; // index of the left-right mirror direction, or the direction itself
};

Kemar LoadKemar()
{
    Kemar kemar;
    int error = 0;
    MYSOFA_HRTF* hrtf = mysofa_load (kSofaFile, &error);
    if (hrtf == nullptr || error != MYSOFA_OK)
        return kemar;
    // Converts in place, so from here on each source position is a triple of azimuth and elevation
    // in degrees, and distance.
    mysofa_tospherical (hrtf);
    kemar.rate = hrtf->DataSamplingRate.values[0];
    unsigned left = 0;
    // The y axis points to the listener's left, so the receiver with a positive y is the left ear.
    // Only that ear is kept; the right one is taken from mirrored directions later.
    for (unsigned r = 0; r < hrtf->R; ++r)
        if (hrtf->ReceiverPosition.values[r * 3 + 1] > 0.0f)
            left = r;
    // Filled in the first loop and read in the second, because a weight needs the full size of its
    // ring and a mirror direction may come later in the file than its partner.
    std::map<long, int> ringSizes;
    std::map<std::pair<long, long>, std::size_t> byAngles;
    for (unsigned i = 0; i < hrtf->M; ++i)
    {
        const float azimuth = hrtf->SourcePosition.values[i * 3];
        const float elevation = hrtf->SourcePosition.values[i * 3 + 1];
        kemar.directions.push_back (SphericalDirection::FromDegrees (azimuth, elevation));
        // Responses are stored by measurement, then receiver, then sample, so the start is (i * R
        // + left) * N.
        const float* ir = hrtf->DataIR.values + (static_cast<std::size_t> (i) * hrtf->R + left) * hrtf->N;
        kemar.leftEar.emplace_back (ir, ir + hrtf->N);
        ++ringSizes[std::lround (elevation * 10.0f)];
        // Angles are keyed in whole tenths of a degree, since raw floats would miss each other
        // through rounding. The azimuth is first brought into 0 to 360, so -30 and 330 both become
        // 3300.
        byAngles[{ std::lround (std::fmod (azimuth + 360.0f, 360.0f) * 10.0f), std::lround (elevation * 10.0f) }] = i;
    }
    for (unsigned i = 0; i < hrtf->M; ++i)
    {
        const float azimuth = hrtf->SourcePosition.values[i * 3];
        const float elevation = hrtf->SourcePosition.values[i * 3 + 1];
        // The cosine stands for the area of the ring at this elevation, shared among its
        // directions: 72 directions at elevation 0 would get 1/72 each. Without the floor of 0.01
        // a direction straight overhead would count for nothing.
        kemar.weights.push_back (std::max (std::cos (elevation * M_PI / 180.0), 0.01) / ringSizes[std::lround (elevation * 10.0f)]);
        // Mirroring turns azimuth 30 into 330, while 0 and 180 map to themselves. A direction
        // without a partner also points to itself, so the interaural test passes over both kinds
        // in the same way.
        const auto found = byAngles.find ({ std::lround (std::fmod (360.0f - azimuth + 360.0f, 360.0f) * 10.0f), std::lround (elevation * 10.0f) });
        kemar.mirror.push_back (found == byAngles.end() ? i : found->second);
    }
    // Possible only now: the responses were copied into the vectors, and both loops read the
    // positions from the library's structure.
    mysofa_free (hrtf);
    return kemar;
}

// One order's shipped set, decoded by the renderer's own encoder and binaural decoder.
class DecodedSet
{
public:
    // Takes orders 1 to 3, those that have a built-in set. The decoder is given a pointer to the
    // engine, so the engine must be declared before it: members are destroyed in reverse order,
    // and the decoder goes first.
    explicit DecodedSet (int orderToUse)
        : order (orderToUse), table (orderToUse), engine (kBlock)
    {
        RateConverter converter;
        hrirs = LoadShHrirsFromAsset (AssetName (order).c_str(), 48000, &converter);
        decoder = std::make_unique<ShBinauralDecoder> (*hrirs, kBlock, &engine);
    }

    /** Left and right ear responses (2 blocks) of an impulse from the direction. */
    std::pair<std::vector<double>, std::vector<double>> Decode (const SphericalDirection& direction)
    {
        std::vector<float> gains (hrirs->GetChannelCount());
        table.GetCoefficients (order, direction, 0.0f, gains);
        AudioBuffer field (hrirs->GetChannelCount(), kBlock);
        AudioBuffer ears (2, kBlock);
        std::pair<std::vector<double>, std::vector<double>> result;
        // The impulse goes in with the first block only. The second one is silent and brings out
        // what the decoder still holds, so nothing of this direction leaks into the next call on
        // the same decoder.
        for (int block = 0; block < 2; ++block)
        {
            field.Clear();
            if (block == 0)
                for (std::size_t k = 0; k < gains.size(); ++k)
                    field[k][0] = gains[k];
            decoder->Process (field, &ears);
            result.first.insert (result.first.end(), ears[0].begin(), ears[0].end());
            result.second.insert (result.second.end(), ears[1].begin(), ears[1].end());
        }
        return result;
    }

private:
    int order;
    ShEncodingTable table;
    FftEngine engine;
    std::unique_ptr<AudioBuffer> hrirs;
    std::unique_ptr<ShBinauralDecoder> decoder;
};

// Mean power of the left ear over a dense, even spread of directions (a Fibonacci lattice): a diffuse field.
std::vector<double> DiffusePower (DecodedSet& set)
{
    constexpr int points = 1000;
    std::vector<double> power (kFftSize / 2 + 1, 0.0);
    for (int i = 0; i < points; ++i)
    {
        // Equal steps in height cut the sphere into slices of equal area. The half step keeps the
        // points off the poles: with 1000 points z runs from 0.999 to -0.999.
        const double z = 1.0 - (2.0 * i + 1.0) / points;
        // Each point turns by the golden angle, about 137.5 degrees, so that successive points
        // never line up. The wrap to one turn keeps the angle small before it is narrowed to
        // float.
        const double azimuth = std::fmod (i * M_PI * (3.0 - std::sqrt (5.0)), 2.0 * M_PI);
        const auto ears = set.Decode (SphericalDirection (static_cast<float> (azimuth), static_cast<float> (std::asin (z))));
        const auto p = PowerSpectrum (ears.first);
        for (std::size_t k = 0; k < power.size(); ++k)
            power[k] += p[k] / points;
    }
    return power;
}

// Loads the measurements and decodes the three diffuse fields once for the whole suite, since each
// field takes 1000 decoded directions. The tests share the sets, including the decoders' running
// state, so they cannot run concurrently.
class BuiltInHrirQuality : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        kemar = std::make_unique<Kemar> (LoadKemar());
        for (int order = 1; order <= 3; ++order)
        {
            sets[order] = std::make_unique<DecodedSet> (order);
            diffuse[order] = DiffusePower (*sets[order]);
        }
    }

    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test works on an empty
        // direction list.
        ASSERT_FALSE (kemar->directions.empty()) << "cannot read " << kSofaFile;
    }

    static std::unique_ptr<Kemar> kemar;
    // Indexed by the order itself; entry 0 stays empty.
    static std::unique_ptr<DecodedSet> sets[4];
    static std::vector<double> diffuse[4];
};

std::unique_ptr<Kemar> BuiltInHrirQuality::kemar;
std::unique_ptr<DecodedSet> BuiltInHrirQuality::sets[4];
std::vector<double> BuiltInHrirQuality::diffuse[4];

TEST_F (BuiltInHrirQuality, DecodedDiffuseFieldIsFlatPerThirdOctave)
{
    const auto bands = Bands (100.0, 16000.0, 3.0);
    for (int order = 1; order <= 3; ++order)
    {
        const auto levels = BandLevels (diffuse[order], 48000.0, bands);
        // Flat around its own mean level: within ±2 dB in every band.
        double mean = 0.0;
        // The mean is taken over the levels in dB and serves as the reference, so an overall gain
        // in the set does not matter here, only the shape of the spectrum.
        for (const double level : levels)
            mean += level / static_cast<double> (levels.size());
        double widest = 0.0;
        for (std::size_t b = 0; b < bands.size(); ++b)
        {
            EXPECT_NEAR (levels[b], mean, 2.0) << "order " << order << ", third octave at "
                                              << std::sqrt (bands[b].low * bands[b].high) << " Hz";
            widest = std::max (widest, std::abs (levels[b] - mean));
        }
        std::printf ("order %d: diffuse field within %.2f dB of its mean from 100 Hz to 16 kHz\n", order, widest);
    }
}

TEST_F (BuiltInHrirQuality, OneLevelServesEveryOrder)
{
    double frontal[4] = {};
    double diffuseLevel[4] = {};
    const auto bands = Bands (100.0, 16000.0, 3.0);
    for (int order = 1; order <= 3; ++order)
    {
        const auto ears = sets[order]->Decode (SphericalDirection::FromDegrees (0.0f, 0.0f));
        double energy = 0.0;
        for (const double s : ears.first)
            energy += s * s;
        // Energy over the full bandwidth, summed in the time domain. This single figure is
        // dominated by the strong bands, while the diffuse level below gives each third octave the
        // same weight.
        frontal[order] = 10.0 * std::log10 (energy);
        const auto levels = BandLevels (diffuse[order], 48000.0, bands);
        for (const double level : levels)
            diffuseLevel[order] += level / static_cast<double> (levels.size());
    }
    std::printf ("frontal source: %.2f, %.2f and %.2f dB at orders 1, 2 and 3\n", frontal[1], frontal[2], frontal[3]);
    // Order 1 is the reference for the other two, so orders 2 and 3 may lie up to 2 dB apart from
    // each other.
    for (int order = 2; order <= 3; ++order)
    {
        EXPECT_NEAR (frontal[order], frontal[1], 1.0) << "frontal source, order " << order;
        EXPECT_NEAR (diffuseLevel[order], diffuseLevel[1], 1.0) << "diffuse field, order " << order;
    }
}

TEST_F (BuiltInHrirQuality, EveryKemarDirectionKeepsItsOctaveLevelsAtOrderThree)
{
    const auto octaves = Bands (125.0, 8000.0, 1.0);
    // The diffuse-field-equalised measurement: each direction's level relative to the measured diffuse field.
    std::vector<double> measuredDiffuse (kFftSize / 2 + 1, 0.0);
    double totalWeight = 0.0;
    std::vector<std::vector<double>> measured;
    for (std::size_t i = 0; i < kemar->directions.size(); ++i)
    {
        measured.push_back (PowerSpectrum (kemar->leftEar[i]));
        // The weights undo the uneven spacing of the measured grid; a plain mean would favour
        // elevations with many directions.
        for (std::size_t k = 0; k < measuredDiffuse.size(); ++k)
            measuredDiffuse[k] += kemar->weights[i] * measured.back()[k];
        totalWeight += kemar->weights[i];
    }
    for (double& p : measuredDiffuse)
        p /= totalWeight;
    const auto measuredDiffuseLevels = BandLevels (measuredDiffuse, kemar->rate, octaves);
    const auto decodedDiffuseLevels = BandLevels (diffuse[3], 48000.0, octaves);

    std::vector<int> misses (octaves.size(), 0);
    std::vector<double> worst (octaves.size(), 0.0);
    for (std::size_t i = 0; i < kemar->directions.size(); ++i)
    {
        const auto expected = BandLevels (measured[i], kemar->rate, octaves);
        const auto decoded = BandLevels (PowerSpectrum (sets[3]->Decode (kemar->directions[i]).first), 48000.0, octaves);
        for (std::size_t b = 0; b < octaves.size(); ++b)
        {
            // Each side is taken relative to its own diffuse field, which cancels overall gain and
            // the colouring common to all directions. A direction measured 5 dB above its diffuse
            // field and decoded 3 dB above its own has an error of -2 dB.
            const double error = (decoded[b] - decodedDiffuseLevels[b]) - (expected[b] - measuredDiffuseLevels[b]);
            worst[b] = std::max (worst[b], std::abs (error));
            if (std::abs (error) > kLevelTolerance)
                ++misses[b];
        }
    }
    const auto directions = static_cast<double> (kemar->directions.size());
    for (std::size_t b = 0; b < octaves.size(); ++b)
    {
        const double centre = std::sqrt (octaves[b].low * octaves[b].high);
        // A share of the directions, not a fixed count: with 700 directions up to 70 may miss the
        // tolerance in an octave.
        EXPECT_LE (misses[b], kLevelOutlierShare * directions)
            << "directions off by more than " << kLevelTolerance << " dB in the octave at " << centre << " Hz";
        EXPECT_LE (worst[b], kLevelOutlierBound) << "worst direction in the octave at " << centre << " Hz";
        std::printf ("octave at %5.0f Hz: %3d of %zu directions beyond %.0f dB, worst %.1f dB\n", centre, misses[b],
                     kemar->directions.size(), kLevelTolerance, worst[b]);
    }
}

TEST_F (BuiltInHrirQuality, InterauralDifferencesKeepTheirSignAndSize)
{
    const auto octaves = Bands (500.0, 8000.0, 1.0);
    int checked = 0;
    int delaySignMisses = 0, delaySizeMisses = 0, levelSignMisses = 0, levelSizeMisses = 0;
    double worstDelay = 0.0, worstLevel = 0.0;
    for (std::size_t i = 0; i < kemar->directions.size(); ++i)
    {
        const std::size_t m = kemar->mirror[i];
        // Directions in the median plane have no interaural difference to compare, and those
        // without a measured partner have no right ear.
        if (m == i)
            continue;
        ++checked;
        // The measured right ear is the left ear of the mirror direction (the head is symmetric, as the
        // renderer's symmetric decoder assumes).
        const auto& measuredLeft = kemar->leftEar[i];
        const auto& measuredRight = kemar->leftEar[m];
        const auto ears = sets[3]->Decode (kemar->directions[i]);

        const double measuredDelay = InterauralDelay (measuredLeft, measuredRight, kemar->rate);
        const double decodedDelay = InterauralDelay (ears.first, ears.second, 48000.0);
        // The sign is judged only beyond 100 µs, because around zero a tiny error flips it. A
        // decoded delay of exactly zero gives a product of zero and counts as a miss.
        if (std::abs (measuredDelay) > 100e-6 && measuredDelay * decodedDelay <= 0.0)
            ++delaySignMisses;
        const double delayError = std::abs (decodedDelay - measuredDelay);
        worstDelay = std::max (worstDelay, delayError);
        // The allowance grows with the delay: 600 µs measured permits 100 + 150 = 250 µs of error.
        if (delayError > kDelayTolerance + kDelayShare * std::abs (measuredDelay))
            ++delaySizeMisses;

        const auto ml = BandLevels (PowerSpectrum (measuredLeft), kemar->rate, octaves);
        const auto mr = BandLevels (PowerSpectrum (measuredRight), kemar->rate, octaves);
        const auto dl = BandLevels (PowerSpectrum (ears.first), 48000.0, octaves);
        const auto dr = BandLevels (PowerSpectrum (ears.second), 48000.0, octaves);
        for (std::size_t b = 0; b < octaves.size(); ++b)
        {
            const double measuredDifference = ml[b] - mr[b];
            const double decodedDifference = dl[b] - dr[b];
            // Same scheme as for the delays: below 3 dB the sign says little and is not judged,
            // though the size check still applies to the band.
            if (std::abs (measuredDifference) > 3.0 && measuredDifference * decodedDifference <= 0.0)
                ++levelSignMisses;
            worstLevel = std::max (worstLevel, std::abs (decodedDifference - measuredDifference));
            if (std::abs (decodedDifference - measuredDifference) > kLevelDifferenceTolerance)
                ++levelSizeMisses;
        }
    }
    // Guards against an empty pass: if the mirror lookup stopped finding partners, every direction
    // would be skipped and the miss counts would stay at zero.
    EXPECT_GT (checked, 600);
    EXPECT_EQ (delaySignMisses, 0);
    EXPECT_EQ (delaySizeMisses, 0) << "worst delay error " << worstDelay * 1e6 << " us";
    EXPECT_EQ (levelSignMisses, 0);
    // Five octaves are checked per direction, so 600 directions make 3000 checks, of which 6
    // percent or 180 may miss.
    const double bandChecks = static_cast<double> (checked) * static_cast<double> (octaves.size());
    EXPECT_LE (levelSizeMisses, kLevelDifferenceOutlierShare * bandChecks);
    EXPECT_LE (worstLevel, kLevelDifferenceOutlierBound);
    std::printf ("%d directions: worst delay error %.0f us; level differences beyond %.0f dB in %d of %.0f octave "
                 "checks, worst %.1f dB\n", checked, worstDelay * 1e6, kLevelDifferenceTolerance, levelSizeMisses,
                 bandChecks, worstLevel);
}
} // namespace
} // namespace spatial
