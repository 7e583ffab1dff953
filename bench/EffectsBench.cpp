// Cost of the per-source gain rules and of the room effects per block. The block cases report "load%": the
// time one block takes as a share of that block's playing time at 48 kHz (see BlockLoad.h).
#include "renderer/effects/EarlyReflectionRenderer.h"
#include "renderer/effects/NearFieldFilter.h"
#include "renderer/effects/ReverbOnsetShaper.h"
#include "renderer/effects/SourceGains.h"
#include "renderer/effects/ReverbTail.h"

#include "BlockLoad.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int kSampleRate = 48000;

struct SourceRecord : spatial::SourceParameters
{
    SourceRecord()
    {
        position = spatial::Position(1.0f, 0.5f, -4.0f);
        minDistance = 1.0f;
        maxDistance = 50.0f;
    }
};

// What the renderer evaluates for one sound object per block: the gain update, the near-field amount, both
// directivities, the occlusion coefficient and the stereo pan gains.
void SourceGainsPerSource(benchmark::State& state)
{
    SourceRecord source;
    const spatial::Position listener(0.1f, 0.0f, 0.2f);
    const spatial::SphericalDirection direction(0.4f, 0.1f);
    std::vector<float> pan(2);
    for (auto _ : state)
    {
        spatial::UpdateSourceGains(0.9f, 0.5f, 0.3f, listener, &source);
        const float nearField = spatial::ComputeNearFieldGain(listener, source.position);
        const float directivity = spatial::DirectivityGain(0.5f, 2.0f, direction) *
                                  spatial::DirectivityGain(0.3f, 1.0f, direction);
        const float occlusion = spatial::OcclusionCoefficient(directivity, 0.4f);
        spatial::ComputeStereoPanGains(direction, pan);
        benchmark::DoNotOptimize(source.attenuations);
        benchmark::DoNotOptimize(nearField + occlusion);
        source.position.x() += 1e-6f;
    }
}
BENCHMARK(SourceGainsPerSource);

void NearFieldFilterPerBlock(benchmark::State& state)
{
    const auto frames = static_cast<std::size_t>(state.range(0));
    spatial::NearFieldFilter filter(kSampleRate, frames);
    spatial::AudioBuffer in(1, frames);
    spatial::AudioBuffer out(1, frames);
    bench::FillNoise(in, 12345);
    bench::RunBlocks(state, frames, [&] { filter.Process(in[0], &out[0], true); });
}
BENCHMARK(NearFieldFilterPerBlock)->Arg(256)->Arg(1024);

// Arguments: block frames, and 1 for a room change (cross-fade) in every block.
void EarlyReflectionsPerBlock(benchmark::State& state)
{
    const auto frames = static_cast<std::size_t>(state.range(0));
    const bool moving = state.range(1) != 0;
    spatial::EarlyReflectionRenderer renderer(kSampleRate, frames);
    renderer.Update(spatial::Position(), spatial::Orientation(), spatial::Position(6, 3, 8), 4000.0f,
                    {0.8f, 0.8f, 0.7f, 0.6f, 0.8f, 0.8f}, spatial::Position(0.5f, 0, 1));
    spatial::AudioBuffer in(1, frames);
    spatial::AudioBuffer out(4, frames);
    bench::FillNoise(in, 12345);
    float x = 0.0f;
    bench::RunBlocks(state, frames, [&] {
        if (moving)
        {
            x = x > 1.0f ? 0.0f : x + 0.01f;
            renderer.Update(spatial::Position(), spatial::Orientation(), spatial::Position(6, 3, 8), 4000.0f,
                            {0.8f, 0.8f, 0.7f, 0.6f, 0.8f, 0.8f}, spatial::Position(x, 0, 1));
        }
        renderer.Process(in, &out);
    });
}
BENCHMARK(EarlyReflectionsPerBlock)->Args({256, 0})->Args({256, 1})->Args({1024, 0});

// The reverb node's work per block: onset shaper and spectral tail side by side on the same input.
// Arguments: block frames, and 1 for an RT60 glide (an onset rebuild started in every block).
void ReverbPerBlock(benchmark::State& state)
{
    const auto frames = static_cast<std::size_t>(state.range(0));
    const bool gliding = state.range(1) != 0;
    spatial::FftEngine engine(frames);
    spatial::ReverbOnsetShaper onset(kSampleRate, frames, &engine);
    spatial::SpectralTailReverb tail(kSampleRate, frames);
    spatial::Rt60Set rt60 = {2.0f, 1.8f, 1.6f, 1.4f, 1.2f, 1.0f, 0.9f, 0.7f, 0.5f};
    onset.Update(rt60.data(), 0.5f);
    tail.SetRt60Values(rt60.data());
    tail.SetGain(0.5f);
    spatial::AudioBuffer in(1, frames);
    spatial::AudioBuffer onsetOut(2, frames);
    spatial::AudioBuffer tailOut(2, frames);
    bench::FillNoise(in, 12345);
    bench::RunBlocks(state, frames, [&] {
        if (gliding)
        {
            rt60[5] = rt60[5] > 1.5f ? 1.0f : rt60[5] + 0.001f;
            onset.Update(rt60.data(), 0.5f);
            tail.SetRt60Values(rt60.data());
        }
        onset.Process(in, &onsetOut);
        tail.Process(in[0], &tailOut[0], &tailOut[1]);
    });
}
BENCHMARK(ReverbPerBlock)->Args({256, 0})->Args({256, 1})->Args({512, 0})->Args({1024, 0});
} // namespace
