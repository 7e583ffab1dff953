// Cost of a block long after the input stopped, against a block while it plays. Decaying recursions (filters,
// reflections' low-pass, reverb tail) pass through the denormal range, where arithmetic is many times slower;
// within ScopedFlushToZero, as the renderer runs every block, they fall straight to 0 and a decayed block costs
// no more than a playing one. Arguments: phase (0 playing, 1 after a decay of 40 s of silence) and
// flush-to-zero (1 in the scope, 0 outside it, to show what the scope saves). Reports "load%" (BlockLoad.h).
#include "renderer/buffers/ScopedFlushToZero.h"
#include "renderer/effects/EarlyReflectionRenderer.h"
#include "renderer/effects/NearFieldFilter.h"
#include "renderer/effects/ReverbOnsetShaper.h"
#include "renderer/effects/ReverbTail.h"
#include "renderer/filters/BiquadSection.h"
#include "renderer/filters/FilterDesign.h"

#include "BlockLoad.h"

#include <benchmark/benchmark.h>

#include <optional>

namespace
{
constexpr int kSampleRate = 48000;
constexpr std::size_t kFrames = 512;
constexpr std::size_t kDecayBlocks = 40 * kSampleRate / kFrames;

// Plays noise into a block for a second, then (phase 1) silence for the decay; measures the next blocks with
// the same input as the phase's last one.
template <typename Process>
void RunAfterDecay(benchmark::State& state, Process&& process)
{
    const bool decayed = state.range(0) != 0;
    std::optional<spatial::ScopedFlushToZero> noDenormals;
    if (state.range(1) != 0)
        noDenormals.emplace();
    spatial::AudioBuffer in(1, kFrames);
    for (std::uint32_t b = 0; b < kSampleRate / kFrames; ++b)
    {
        bench::FillNoise(in, 12345 + b);
        process(in);
    }
    if (decayed)
    {
        in.Clear();
        for (std::size_t b = 0; b < kDecayBlocks; ++b)
            process(in);
    }
    bench::RunBlocks(state, kFrames, [&] { process(in); });
}

// Sixteen sections in series, as a source's filter chain: the most exposed to a decay held in denormals.
void BiquadChainAfterDecay(benchmark::State& state)
{
    spatial::BiquadCoeffs low;
    spatial::BiquadCoeffs high;
    spatial::MakeCrossoverCoeffs(kSampleRate, 200.0f, low, high);
    std::vector<spatial::BiquadSection> chain(16, spatial::BiquadSection(low));
    spatial::AudioBuffer out(1, kFrames);
    RunAfterDecay(state, [&](const spatial::AudioBuffer& in) {
        chain[0].Filter(in[0], &out[0]);
        for (std::size_t i = 1; i < chain.size(); ++i)
            chain[i].Filter(out[0], &out[0]);
    });
}
BENCHMARK(BiquadChainAfterDecay)->Args({0, 1})->Args({1, 1})->Args({0, 0})->Args({1, 0});

void NearFieldAfterDecay(benchmark::State& state)
{
    spatial::NearFieldFilter filter(kSampleRate, kFrames);
    spatial::AudioBuffer out(1, kFrames);
    RunAfterDecay(state, [&](const spatial::AudioBuffer& in) { filter.Process(in[0], &out[0], true); });
}
BENCHMARK(NearFieldAfterDecay)->Args({0, 1})->Args({1, 1})->Args({0, 0})->Args({1, 0});

void EarlyReflectionsAfterDecay(benchmark::State& state)
{
    spatial::EarlyReflectionRenderer renderer(kSampleRate, kFrames);
    // A low cutoff: the low-pass ahead of the delay line rings longest.
    renderer.Update(spatial::Position(), spatial::Orientation(), spatial::Position(6, 3, 8), 25.0f,
                    {0.8f, 0.8f, 0.7f, 0.6f, 0.8f, 0.8f}, spatial::Position(0.5f, 0, 1));
    spatial::AudioBuffer out(4, kFrames);
    RunAfterDecay(state, [&](const spatial::AudioBuffer& in) { renderer.Process(in, &out); });
}
BENCHMARK(EarlyReflectionsAfterDecay)->Args({0, 1})->Args({1, 1})->Args({0, 0})->Args({1, 0});

// The reverb node's two halves, with a 3 s tail in the lowest bands.
void ReverbAfterDecay(benchmark::State& state)
{
    spatial::FftEngine engine(kFrames);
    spatial::ReverbOnsetShaper onset(kSampleRate, kFrames, &engine);
    spatial::SpectralTailReverb tail(kSampleRate, kFrames);
    const spatial::Rt60Set rt60 = {3.0f, 2.5f, 2.0f, 1.6f, 1.2f, 1.0f, 0.9f, 0.7f, 0.5f};
    onset.Update(rt60.data(), 0.5f);
    tail.SetRt60Values(rt60.data());
    tail.SetGain(0.5f);
    spatial::AudioBuffer onsetOut(2, kFrames);
    spatial::AudioBuffer tailOut(2, kFrames);
    RunAfterDecay(state, [&](const spatial::AudioBuffer& in) {
        onset.Process(in, &onsetOut);
        tail.Process(in[0], &tailOut[0], &tailOut[1]);
    });
}
BENCHMARK(ReverbAfterDecay)->Args({0, 1})->Args({1, 1})->Args({0, 0})->Args({1, 0});
} // namespace
