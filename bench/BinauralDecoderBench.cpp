// Binaural decoding of an ambisonic field per block, ours next to libspatialaudio's on the same input, for orders
// 1 to 3 and blocks of 128 to 1024 frames, as "load%" at 48 kHz (see BlockLoad.h); and, at order 3, ours next to
// the floor of its transforms.
//
// Ours: ShBinauralDecoder with one 256-tap SH-HRIR per channel (the built-in filter length), and the two-set form
// with 512-tap filters per ear (personal filters). libspatialaudio: CAmbisonicBinauralizer, which decodes to virtual
// loudspeakers and convolves their HRIRs (from the MIT KEMAR SOFA file of Debian's libmysofa).
//
// The floor (TransformFloor below) is the least work any decoder of this structure does per block, written directly
// against FFTW single precision with the engine's plan flags: one forward real transform of N = 2B per channel (the
// block zero-padded), the complex products summed over channels and partitions for both ears, two inverse
// transforms and the overlap-add. It is checked to give our output before it is timed. Ours and the floor run in
// alternating runs of blocks, so that a change of load on a shared machine reaches both alike; "ratio" is ours
// over the floor.
#include "renderer/ambisonics/ShBinauralDecoder.h"
#include "renderer/ambisonics/ShMaths.h"

#include "BlockLoad.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#if TESSARY_HAVE_SPATIALAUDIO
#include <spatialaudio/Ambisonics.h>
#endif

namespace
{
constexpr const char* kSofaFile = "/usr/share/libmysofa/default.sofa";

// The same field for every decoder: noise in every channel, seeded by order and block length.
spatial::AudioBuffer MakeField (int order, std::size_t frames)
{
    spatial::AudioBuffer field (spatial::GetAmbisonicChannelCount (order), frames);
    bench::FillNoise (field, static_cast<std::uint32_t> (order * 100000 + static_cast<int> (frames)));
    return field;
}

void OursSymmetric (benchmark::State& state)
{
    const auto order = static_cast<int> (state.range (0));
    const auto frames = static_cast<std::size_t> (state.range (1));
    spatial::FftEngine engine (frames);
    spatial::AudioBuffer hrirs (spatial::GetAmbisonicChannelCount (order), 256);
    bench::FillNoise (hrirs, 7);
    spatial::ShBinauralDecoder decoder (hrirs, frames, &engine);
    const spatial::AudioBuffer field = MakeField (order, frames);
    spatial::AudioBuffer ears (2, frames);
    bench::RunBlocks (state, frames, [&] {
        decoder.Process (field, &ears);
        benchmark::DoNotOptimize (ears[0].begin());
    });
}

void OursTwoSets (benchmark::State& state)
{
    const auto order = static_cast<int> (state.range (0));
    const auto frames = static_cast<std::size_t> (state.range (1));
    spatial::FftEngine engine (frames);
    spatial::AudioBuffer left (spatial::GetAmbisonicChannelCount (order), 512), right (left.GetChannelCount(), 512);
    bench::FillNoise (left, 8);
    bench::FillNoise (right, 9);
    spatial::ShBinauralDecoder decoder (left, right, frames, &engine);
    const spatial::AudioBuffer field = MakeField (order, frames);
    spatial::AudioBuffer ears (2, frames);
    bench::RunBlocks (state, frames, [&] {
        decoder.Process (field, &ears);
        benchmark::DoNotOptimize (ears[0].begin());
    });
}

// FFTW's arrays, freed by FFTW.
struct FftwFree
{
    void operator() (void* memory) const { fftwf_free (memory); }
};
using ComplexArray = std::unique_ptr<fftwf_complex[], FftwFree>;
using RealArray = std::unique_ptr<float[], FftwFree>;

ComplexArray AllocateComplex (std::size_t count)
{
    return ComplexArray (fftwf_alloc_complex (count));
}

RealArray AllocateReal (std::size_t count)
{
    RealArray array (fftwf_alloc_real (count));
    std::fill_n (array.get(), count, 0.0f);
    return array;
}

// acc += x × h over interleaved bins.
void MultiplyAccumulate (std::size_t bins, const fftwf_complex* x, const fftwf_complex* h, fftwf_complex* acc)
{
    for (std::size_t i = 0; i < bins; ++i)
    {
        acc[i][0] += x[i][0] * h[i][0] - x[i][1] * h[i][1];
        acc[i][1] += x[i][0] * h[i][1] + x[i][1] * h[i][0];
    }
}

bool IsMirrored (std::size_t channel)
{
    return spatial::AcnToOrder (channel) < 0;
}

/** The floor of the decode (see the top of this file). Symmetric form: the left set's products summed apart for
    the channels of m >= 0 and of m < 0, the ears their sum and difference; two-set form: one sum per ear, the right
    set's mirror signs folded into its spectra. */
class TransformFloor
{
public:
    TransformFloor (const spatial::AudioBuffer& left, const spatial::AudioBuffer* right, std::size_t framesPerBlock)
        : frames (framesPerBlock),
          fftSize (2 * framesPerBlock),
          bins (framesPerBlock + 1),
          stride (bins + 1), // keeps every spectrum 16-byte aligned, as the plans need
          channels (left.GetChannelCount()),
          partitions ((std::max (left.GetFrameCount(), right != nullptr ? right->GetFrameCount() : 0) + frames - 1)
                      / frames),
          twoSets (right != nullptr),
          padded (AllocateReal (fftSize)),
          timeBlocks (AllocateReal (4 * fftSize)),
          leftKernels (AllocateComplex (partitions * channels * stride)),
          rightKernels (AllocateComplex (partitions * channels * stride)),
          inputs (AllocateComplex (partitions * channels * stride)),
          sums (AllocateComplex (2 * stride))
    {
        const int n = static_cast<int> (fftSize);
        forward = fftwf_plan_dft_r2c_1d (n, padded.get(), inputs.get(), FFTW_ESTIMATE);
        inverse = fftwf_plan_dft_c2r_1d (n, sums.get(), timeBlocks.get(), FFTW_ESTIMATE);
        for (std::size_t k = 0; k < channels; ++k)
            mirrored.push_back (IsMirrored (k));
        TransformKernels (left, false, leftKernels.get());
        if (twoSets)
            TransformKernels (*right, true, rightKernels.get());
        std::fill_n (inputs[0], 2 * partitions * channels * stride, 0.0f);
        std::fill_n (timeBlocks.get(), 4 * fftSize, 0.0f);
    }

    ~TransformFloor()
    {
        fftwf_destroy_plan (forward);
        fftwf_destroy_plan (inverse);
    }

    TransformFloor (const TransformFloor&) = delete;
    TransformFloor& operator= (const TransformFloor&) = delete;

    void Process (const spatial::AudioBuffer& field, spatial::AudioBuffer* ears)
    {
        newest = (newest + partitions - 1) % partitions;
        for (std::size_t k = 0; k < channels; ++k)
        {
            std::copy_n (field[k].begin(), frames, padded.get());
            fftwf_execute_dft_r2c (forward, padded.get(), Spectrum (inputs, newest, k));
        }

        fftwf_complex* first = sums.get();
        fftwf_complex* second = sums.get() + stride;
        std::fill_n (first[0], 2 * 2 * stride, 0.0f);
        for (std::size_t p = 0; p < partitions; ++p)
            for (std::size_t k = 0; k < channels; ++k)
            {
                const fftwf_complex* x = Spectrum (inputs, (newest + p) % partitions, k);
                if (twoSets)
                {
                    MultiplyAccumulate (bins, x, Spectrum (leftKernels, p, k), first);
                    MultiplyAccumulate (bins, x, Spectrum (rightKernels, p, k), second);
                }
                else
                    MultiplyAccumulate (bins, x, Spectrum (leftKernels, p, k), mirrored[k] ? second : first);
            }
        if (! twoSets)
            for (std::size_t i = 0; i < bins; ++i)
                for (int part = 0; part < 2; ++part)
                {
                    const float a = first[i][part], b = second[i][part];
                    first[i][part] = a + b;
                    second[i][part] = a - b;
                }

        half = 1 - half;
        for (std::size_t ear = 0; ear < 2; ++ear)
        {
            float* current = timeBlocks.get() + (2 * ear + half) * fftSize;
            const float* previous = timeBlocks.get() + (2 * ear + 1 - half) * fftSize;
            fftwf_execute_dft_c2r (inverse, sums.get() + ear * stride, current);
            float* out = (*ears)[ear].begin();
            for (std::size_t i = 0; i < frames; ++i)
                out[i] = current[i] + previous[frames + i];
        }
    }

private:
    std::size_t frames, fftSize, bins, stride, channels, partitions;
    bool twoSets;
    RealArray padded, timeBlocks;
    ComplexArray leftKernels, rightKernels, inputs, sums;
    std::vector<bool> mirrored;
    fftwf_plan forward = nullptr;
    fftwf_plan inverse = nullptr;
    std::size_t newest = 0;
    std::size_t half = 0;

    fftwf_complex* Spectrum (const ComplexArray& array, std::size_t slot, std::size_t channel) const
    {
        return array.get() + (slot * channels + channel) * stride;
    }

    // Spectra of the kernels' B-frame partitions, scaled by 1 / N (and by the mirror's sign) ahead of the products.
    void TransformKernels (const spatial::AudioBuffer& kernels, bool foldMirrorSigns, fftwf_complex* spectra)
    {
        const std::size_t length = kernels.GetFrameCount();
        for (std::size_t k = 0; k < channels; ++k)
            for (std::size_t p = 0; p < partitions; ++p)
            {
                std::fill_n (padded.get(), fftSize, 0.0f);
                const std::size_t first = std::min (length, p * frames);
                std::copy_n (kernels[k].begin() + first, std::min (frames, length - first), padded.get());
                fftwf_complex* spectrum = spectra + (p * channels + k) * stride;
                fftwf_execute_dft_r2c (forward, padded.get(), spectrum);
                const float scale = (foldMirrorSigns && IsMirrored (k) ? -1.0f : 1.0f) / static_cast<float> (fftSize);
                std::for_each (spectrum[0], spectrum[0] + 2 * bins, [scale] (float& value) { value *= scale; });
            }
        std::fill_n (padded.get(), fftSize, 0.0f);
    }
};

// The largest difference between two decodes of the same blocks, relative to the larger output's peak.
template <typename First, typename Second>
double RelativeDifference (First& first, Second& second, int order, std::size_t frames)
{
    spatial::AudioBuffer a (2, frames), b (2, frames);
    double difference = 0.0, peak = 0.0;
    for (int t = 0; t < 8; ++t)
    {
        spatial::AudioBuffer field (spatial::GetAmbisonicChannelCount (order), frames);
        bench::FillNoise (field, static_cast<std::uint32_t> (100 + t));
        first.Process (field, &a);
        second.Process (field, &b);
        for (std::size_t ear = 0; ear < 2; ++ear)
            for (std::size_t i = 0; i < frames; ++i)
            {
                difference = std::max (difference, std::fabs (static_cast<double> (a[ear][i]) - b[ear][i]));
                peak = std::max (peak, std::fabs (static_cast<double> (a[ear][i])));
            }
    }
    return difference / peak;
}

// Ours and the floor on the same field, order 3, in alternating runs of blocks.
void OursBesideTheFloor (benchmark::State& state, std::size_t frames, bool twoSets)
{
    constexpr int order = 3;
    constexpr int blocksPerRun = 32;
    const std::size_t channels = spatial::GetAmbisonicChannelCount (order);
    spatial::AudioBuffer left (channels, twoSets ? 512 : 256), right (channels, left.GetFrameCount());
    bench::FillNoise (left, 8);
    bench::FillNoise (right, 9);

    spatial::FftEngine engine (frames);
    const auto makeOurs = [&] {
        return twoSets ? std::make_unique<spatial::ShBinauralDecoder> (left, right, frames, &engine)
                       : std::make_unique<spatial::ShBinauralDecoder> (left, frames, &engine);
    };
    auto ours = makeOurs();
    TransformFloor floor (left, twoSets ? &right : nullptr, frames);
    const double difference = RelativeDifference (*ours, floor, order, frames);
    if (difference > 1e-5)
    {
        state.SkipWithError (("the floor's output differs from ours by " + std::to_string (difference)).c_str());
        return;
    }

    const spatial::AudioBuffer field = MakeField (order, frames);
    spatial::AudioBuffer ears (2, frames);
    const auto timeRun = [&] (auto& decoder) {
        const auto start = std::chrono::steady_clock::now();
        for (int t = 0; t < blocksPerRun; ++t)
        {
            decoder.Process (field, &ears);
            benchmark::DoNotOptimize (ears[0].begin());
        }
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    };
    double oursSeconds = 0.0, floorSeconds = 0.0;
    for (auto _ : state)
    {
        oursSeconds += timeRun (*ours);
        floorSeconds += timeRun (floor);
    }
    const double blocks = static_cast<double> (state.iterations()) * blocksPerRun;
    state.counters["ours_us"] = 1e6 * oursSeconds / blocks;
    state.counters["floor_us"] = 1e6 * floorSeconds / blocks;
    state.counters["ratio"] = oursSeconds / floorSeconds;
}

#if TESSARY_HAVE_SPATIALAUDIO
void LibSpatialAudio (benchmark::State& state)
{
    const auto order = static_cast<unsigned> (state.range (0));
    const auto frames = static_cast<unsigned> (state.range (1));
    CAmbisonicBinauralizer binauralizer;
    unsigned tailLength = 0;
    if (! binauralizer.Configure (order, true, static_cast<unsigned> (bench::kSampleRate), frames, tailLength, kSofaFile))
    {
        state.SkipWithError ("libspatialaudio could not load its HRTF set");
        return;
    }
    CBFormat field;
    field.Configure (order, true, frames);
    spatial::AudioBuffer input = MakeField (static_cast<int> (order), frames);
    for (std::size_t k = 0; k < input.GetChannelCount(); ++k)
        field.InsertStream (input[k].begin(), static_cast<unsigned> (k), frames);
    spatial::AudioBuffer ears (2, frames);
    float* outputs[2] = { ears[0].begin(), ears[1].begin() };
    bench::RunBlocks (state, frames, [&] {
        binauralizer.Process (&field, outputs);
        benchmark::DoNotOptimize (outputs[0]);
    });
    state.counters["taps"] = static_cast<double> (tailLength);
}
#endif

// Registered order by order and block by block, so each of our results sits next to libspatialaudio's.
int RegisterAll()
{
    for (int order = 1; order <= 3; ++order)
        for (int frames : { 128, 256, 512, 1024 })
        {
            const std::string suffix = "/order:" + std::to_string (order) + "/B:" + std::to_string (frames);
            benchmark::RegisterBenchmark (("ShBinauralDecoder" + suffix).c_str(), OursSymmetric)->Args ({ order, frames });
            benchmark::RegisterBenchmark (("ShBinauralDecoderTwoSets" + suffix).c_str(), OursTwoSets)->Args ({ order, frames });
#if TESSARY_HAVE_SPATIALAUDIO
            benchmark::RegisterBenchmark (("libspatialaudio" + suffix).c_str(), LibSpatialAudio)->Args ({ order, frames });
#endif
        }
    for (const bool twoSets : { false, true })
        for (const std::size_t frames : { 64u, 256u, 1024u })
        {
            const std::string name = std::string (twoSets ? "TwoSets" : "Symmetric") + "BesideTheFloor/order:3/B:"
                                     + std::to_string (frames);
            benchmark::RegisterBenchmark (name.c_str(), OursBesideTheFloor, frames, twoSets);
        }
    return 0;
}

const int registered = RegisterAll();
} // namespace
