// Binaural decoding of an ambisonic field per block, ours next to libspatialaudio's on the same input, for orders
// 1 to 3 and blocks of 128 to 1024 frames, as "load%" at 48 kHz (see BlockLoad.h).
//
// Ours: ShBinauralDecoder with one 256-tap SH-HRIR per channel (the built-in filter length), and the two-set form
// with 512-tap filters per ear (personal filters). libspatialaudio: CAmbisonicBinauralizer, which decodes to virtual
// loudspeakers and convolves their HRIRs (from the MIT KEMAR SOFA file of Debian's libmysofa).
#include "renderer/ambisonics/ShBinauralDecoder.h"
#include "renderer/ambisonics/ShMaths.h"

#include "BlockLoad.h"

#include <benchmark/benchmark.h>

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
    return 0;
}

const int registered = RegisterAll();
} // namespace
