// The whole renderer per block, made by the exported factory and driven through its interface by the render host's
// engine (no file I/O; the module's code is linked in rather than loaded, so that the output chain can be switched
// on without a personal profile):
// 1 to 128 sound objects at binaural order 3, every one moved every block, blocks of 64 to 1024 frames at 48 kHz,
// room effects off and on, output chain (headphone EQ, preset EQ, gain, limiter) off and on. Reported as load%
// (mean time per block as a share of its playing time) and p99 (the 99th-percentile block time, in µs and as
// load%). Next to each source count and block size: libspatialaudio encoding the same point sources at order 3
// and decoding them binaurally on the same input.
#include "renderer/api/SpatialAudioApiImpl.h"

#include "BlockLoad.h"
#include "RenderEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#if TESSARY_HAVE_SPATIALAUDIO
#include <spatialaudio/Ambisonics.h>
#endif

namespace
{
constexpr const char* kSofaFile = "/usr/share/libmysofa/default.sofa";
constexpr int kRate = 48000;

/** Times every block, then reports the mean as load% and the 99th percentile. */
template <typename Block>
void RunTimedBlocks (benchmark::State& state, std::size_t frames, Block&& block)
{
    std::vector<double> seconds;
    seconds.reserve (1 << 16);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        block();
        seconds.push_back (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }
    const double period = static_cast<double> (frames) / kRate;
    double total = 0.0;
    for (const auto s : seconds)
        total += s;
    std::sort (seconds.begin(), seconds.end());
    const auto p99 = seconds[std::min (seconds.size() - 1, seconds.size() * 99 / 100)];
    state.counters["load%"] = 100.0 * total / (static_cast<double> (seconds.size()) * period);
    state.counters["p99_us"] = 1e6 * p99;
    state.counters["p99_load%"] = 100.0 * p99 / period;
}

spatial::AudioBuffer MakeInput (std::size_t sources, std::size_t frames)
{
    spatial::AudioBuffer input (sources, frames);
    bench::FillNoise (input, static_cast<std::uint32_t> (sources * 7919 + frames));
    return input;
}

void Renderer (benchmark::State& state)
{
    const auto sources = static_cast<std::size_t> (state.range (0));
    const auto frames = static_cast<std::size_t> (state.range (1));
    const bool room = state.range (2) != 0;
    const bool chain = state.range (3) != 0;

    const std::unique_ptr<spatial::SpatialAudioApi> api (CreateSpatialAudioApi (2, frames, kRate));
    if (chain)
    {
        auto& impl = dynamic_cast<spatial::SpatialAudioApiImpl&> (*api);
        impl.EnableHpeq (80);
        impl.EnablePresetEq (1);
        impl.SetPersonalHrtfEnabled (true);
    }

    renderhost::RenderEngine::Setup setup;
    setup.layout = renderhost::InputLayout::SoundObjects;
    setup.numChannels = sources;
    setup.blockSize = frames;
    setup.sampleRate = kRate;
    setup.roomEffects = room;
    renderhost::RenderEngine engine (*api, setup);

    const auto input = MakeInput (sources, frames);
    std::vector<const float*> channels (sources);
    for (std::size_t c = 0; c < sources; ++c)
        channels[c] = input[c].begin();
    std::vector<float> stereo (2 * frames);

    float degrees = 0.0f;
    RunTimedBlocks (state, frames, [&] {
        engine.PostSourcePositions (degrees += 1.0f);
        engine.RenderBlock (channels.data(), stereo.data());
        benchmark::DoNotOptimize (stereo.data());
    });
}

#if TESSARY_HAVE_SPATIALAUDIO
void LibSpatialAudio (benchmark::State& state)
{
    const auto sources = static_cast<std::size_t> (state.range (0));
    const auto frames = static_cast<unsigned> (state.range (1));
    constexpr unsigned order = 3;

    CAmbisonicBinauralizer binauralizer;
    unsigned tailLength = 0;
    if (! binauralizer.Configure (order, true, kRate, frames, tailLength, kSofaFile))
    {
        state.SkipWithError ("libspatialaudio could not load its HRTF set");
        return;
    }
    std::vector<CAmbisonicEncoder> encoders (sources);
    for (auto& encoder : encoders)
        encoder.Configure (order, true, 0);
    CBFormat mix, one;
    mix.Configure (order, true, frames);
    one.Configure (order, true, frames);

    auto input = MakeInput (sources, frames);
    std::vector<float> left (frames), right (frames);
    float* outputs[2] = { left.data(), right.data() };

    float degrees = 0.0f;
    RunTimedBlocks (state, frames, [&] {
        degrees += 1.0f;
        mix.Reset();
        for (std::size_t s = 0; s < sources; ++s)
        {
            const auto azimuth = (degrees + 360.0f * static_cast<float> (s) / static_cast<float> (sources)) * 0.017453292f;
            encoders[s].SetPosition ({ azimuth, 0.0f, 1.0f });
            encoders[s].Refresh();
            encoders[s].Process (input[s].begin(), frames, &one);
            mix += one;
        }
        binauralizer.Process (&mix, outputs);
        benchmark::DoNotOptimize (outputs[0]);
    });
}
#endif

int RegisterAll()
{
    for (int sources : { 1, 16, 64, 128 })
        for (int frames : { 64, 256, 1024 })
        {
            const std::string suffix = "/sources:" + std::to_string (sources) + "/B:" + std::to_string (frames);
            for (int room : { 0, 1 })
                for (int chain : { 0, 1 })
                    benchmark::RegisterBenchmark (("Renderer" + suffix + "/room:" + std::to_string (room)
                                                   + "/chain:" + std::to_string (chain))
                                                      .c_str(),
                                                  Renderer)
                        ->Args ({ sources, frames, room, chain })
                        ->Unit (benchmark::kMicrosecond);
#if TESSARY_HAVE_SPATIALAUDIO
            benchmark::RegisterBenchmark (("libspatialaudio" + suffix).c_str(), LibSpatialAudio)
                ->Args ({ sources, frames })
                ->Unit (benchmark::kMicrosecond);
#endif
        }
    return 0;
}

const int registered = RegisterAll();
} // namespace
