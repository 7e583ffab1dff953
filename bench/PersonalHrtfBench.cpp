// The personal HRTF in the whole renderer:
// - PersonalBuild: SetKavrelHRTF on the local service's personal file (the 46 decoder directions of the MIT KEMAR
//   measurements at 44.1 kHz, 512 taps): loading the SOFA file and building the filter sets of orders 1 to 3, at a
//   renderer rate of 44.1 kHz (no resampling) and 48 kHz (every SH-HRIR resampled); reported in milliseconds.
// - Decode: 1 to 64 sound objects at binaural order 3 through the renderer, blocks of 256 and 1024 frames at
//   48 kHz, with the built-in filter sets and with the personal ones (output chain off in both, so only the
//   decoders differ); load% as in RendererApiBench.
#include "renderer/api/SpatialAudioApiImpl.h"

#include "BlockLoad.h"
#include "RenderEngine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kRate = 48000;

void PersonalBuild (benchmark::State& state)
{
    const auto rate = static_cast<int> (state.range (0));
    const std::unique_ptr<spatial::SpatialAudioApi> api (CreateSpatialAudioApi (2, 512, rate));
    auto& impl = dynamic_cast<spatial::SpatialAudioApiImpl&> (*api);
    for (auto _ : state)
        if (! impl.SetKavrelHRTF (TESSARY_BENCH_PERSONAL_SOFA))
        {
            state.SkipWithError ("the personal file did not build");
            return;
        }
}

void Decode (benchmark::State& state)
{
    const auto sources = static_cast<std::size_t> (state.range (0));
    const auto frames = static_cast<std::size_t> (state.range (1));
    const bool personal = state.range (2) != 0;

    const std::unique_ptr<spatial::SpatialAudioApi> api (CreateSpatialAudioApi (2, frames, kRate));
    auto& impl = dynamic_cast<spatial::SpatialAudioApiImpl&> (*api);
    if (personal)
    {
        if (! impl.SetKavrelHRTF (TESSARY_BENCH_PERSONAL_SOFA) || ! api->EnablePersonalHrtf (true, 0))
        {
            state.SkipWithError ("the personal file did not build");
            return;
        }
        impl.SetPersonalHrtfEnabled (false); // the decoders alone: the output chain has its own benchmark
    }

    renderhost::RenderEngine::Setup setup;
    setup.layout = renderhost::InputLayout::SoundObjects;
    setup.numChannels = sources;
    setup.blockSize = frames;
    setup.sampleRate = kRate;
    renderhost::RenderEngine engine (*api, setup);

    spatial::AudioBuffer input (sources, frames);
    bench::FillNoise (input, static_cast<std::uint32_t> (sources * 31 + frames));
    std::vector<const float*> channels (sources);
    for (std::size_t c = 0; c < sources; ++c)
        channels[c] = input[c].begin();
    std::vector<float> stereo (2 * frames);

    bench::RunBlocks (state, frames, [&] {
        engine.RenderBlock (channels.data(), stereo.data());
        benchmark::DoNotOptimize (stereo.data());
    });
}
} // namespace

BENCHMARK (PersonalBuild)->ArgName ("rate")->Arg (44100)->Arg (48000)->Unit (benchmark::kMillisecond);
BENCHMARK (Decode)
    ->ArgNames ({ "sources", "frames", "personal" })
    ->ArgsProduct ({ { 1, 16, 64 }, { 256, 1024 }, { 0, 1 } })
    ->UseRealTime();
