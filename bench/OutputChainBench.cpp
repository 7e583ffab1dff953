// Cost of the renderer's output chain per block, as "load%" at 48 kHz (see BlockLoad.h): the stereo EQ processor
// next to the FFT work it cannot avoid, the limiter stage at each oversampling factor, and the whole chain.
#include "renderer/output/HpeqKernel.h"
#include "renderer/output/PresetEqKernel.h"
#include "renderer/convolution/FftEngine.h"
#include "renderer/output/EqStage.h"
#include "renderer/output/LimiterStage.h"
#include "renderer/output/PartitionedKernel.h"
#include "renderer/output/StereoEqProcessor.h"

#include "BlockLoad.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kRate = 48000;

// The floor of the EQ: one forward and one inverse transform per ear.
void EqFftFloor (benchmark::State& state)
{
    const auto frames = static_cast<std::size_t> (state.range (0));
    spatial::FftEngine engine (frames);
    spatial::AudioBuffer block (2, frames), spectrum (1, engine.GetFftSize()), time (1, engine.GetFftSize());
    bench::FillNoise (block, 1);
    bench::RunBlocks (state, frames, [&] {
        for (const spatial::AudioChannel& ear : block)
        {
            engine.ForwardTransform (ear, &spectrum[0]);
            engine.InverseTransform (spectrum[0], &time[0]);
        }
        benchmark::DoNotOptimize (time[0].begin());
    });
}

// One EQ of `taps` taps on both ears.
void StereoEq (benchmark::State& state)
{
    const auto frames = static_cast<std::size_t> (state.range (0));
    const auto taps = static_cast<std::size_t> (state.range (1));
    spatial::FftEngine engine (frames);
    spatial::AudioBuffer response (1, taps), input (2, frames), output (2, frames);
    bench::FillNoise (response, 2);
    bench::FillNoise (input, 3);
    const auto kernel = spatial::MakePartitionedKernel (taps, frames, &engine, response[0]);
    spatial::StereoEqProcessor processor (*kernel, *kernel, frames, &engine);
    bench::RunBlocks (state, frames, [&] {
        processor.Process (input, &output);
        benchmark::DoNotOptimize (output[0].begin());
    });
}

// Interleaved float noise of the given peak: at 3.0 (about +10 dB) the limiter reduces all the time, at 0.7 (about
// -3 dB) only the peaks that the gain and the EQs raise past the knee.
std::vector<float> NoiseBlock (std::size_t frames, float peak)
{
    spatial::AudioBuffer noise (1, 2 * frames);
    bench::FillNoise (noise, 4);
    std::vector<float> samples (noise[0].begin(), noise[0].end());
    for (float& s : samples)
        s *= 2.0f * peak;
    return samples;
}

// The gain and the limiter, fixed settings except the oversampling factor.
void Limiter (benchmark::State& state)
{
    const auto frames = static_cast<std::size_t> (state.range (0));
    spatial::LimiterStage stage (kRate, frames);
    stage.InitLimiter();
    spatial::LimiterSettings settings;
    settings.oversampling = static_cast<std::int32_t> (state.range (1));
    stage.ApplySettings (settings);
    const std::vector<float> loud = NoiseBlock (frames, 3.0f);
    std::vector<float> block (loud.size());
    bench::RunBlocks (state, frames, [&] {
        std::copy (loud.begin(), loud.end(), block.begin());
        stage.Process (block.data(), block.data(), frames);
        benchmark::DoNotOptimize (block.data());
    });
}

// Headphone EQ, preset EQ, gain and limiter, in place on one interleaved float block, as the output path runs them;
// the second argument is the input's peak in hundredths of full scale.
void WholeChain (benchmark::State& state)
{
    const auto frames = static_cast<std::size_t> (state.range (0));
    const auto peak = static_cast<float> (state.range (1)) / 100.0f;
    spatial::FftEngine hpeqFft (frames), presetEqFft (frames);
    spatial::HpeqStage hpeq (frames);
    spatial::PresetEqStage presetEq (frames);
    spatial::LimiterStage limiter (kRate, frames);
    hpeq.SetFilter (frames, spatial::MakeHpeqKernel (129, frames, &hpeqFft), &hpeqFft);
    presetEq.SetFilter (frames, spatial::MakePresetEqKernel (1, frames, &presetEqFft), &presetEqFft);
    limiter.InitLimiter();
    const std::vector<float> input = NoiseBlock (frames, peak);
    std::vector<float> block (input.size());
    bench::RunBlocks (state, frames, [&] {
        std::copy (input.begin(), input.end(), block.begin());
        hpeq.Process (block.data(), block.data(), frames);
        presetEq.Process (block.data(), block.data(), frames);
        limiter.Process (block.data(), block.data(), frames);
        benchmark::DoNotOptimize (block.data());
    });
}
} // namespace

BENCHMARK (EqFftFloor)->ArgName ("B")->Arg (32)->Arg (64)->Arg (128)->Arg (256)->Arg (480)->Arg (512)->Arg (1024);
BENCHMARK (StereoEq)->ArgNames ({ "B", "taps" })->ArgsProduct ({ { 32, 64, 128, 256, 480, 512, 1024 }, { 256, 512 } });
BENCHMARK (Limiter)->ArgNames ({ "B", "oversampling" })->ArgsProduct ({ { 32, 256, 1024 }, { 1, 2, 4 } });
BENCHMARK (WholeChain)->ArgNames ({ "B", "peak%" })->ArgsProduct ({ { 32, 256, 480, 1024 }, { 70, 300 } });
