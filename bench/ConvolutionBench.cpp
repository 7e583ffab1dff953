// Cost of the FFT engine and of partitioned convolution per block, as "load%" at 48 kHz (see BlockLoad.h).
#include "renderer/convolution/FftEngine.h"
#include "renderer/convolution/PartitionedConvolver.h"

#include "BlockLoad.h"

#include <benchmark/benchmark.h>

namespace
{
// One block forward and back: the transform pair every convolver block needs at least once.
void FftEngineRoundTrip (benchmark::State& state)
{
    const auto frames = static_cast<std::size_t> (state.range (0));
    spatial::FftEngine engine (frames);
    spatial::AudioBuffer block (1, frames), spectrum (1, engine.GetFftSize());
    bench::FillNoise (block, 1);
    bench::RunBlocks (state, frames, [&] {
        engine.ForwardTransform (block[0], &spectrum[0]);
        engine.InverseTransform (spectrum[0], &block[0]);
        engine.ApplyInverseScale (&block[0]);
        benchmark::DoNotOptimize (block[0].begin());
    });
}

// One input transform, Filter and GetOutput: a mono signal through a kernel of P partitions.
void PartitionedConvolution (benchmark::State& state)
{
    const auto frames = static_cast<std::size_t> (state.range (0));
    const auto partitions = static_cast<std::size_t> (state.range (1));
    spatial::FftEngine engine (frames);
    spatial::PartitionedConvolver convolver (partitions * frames, frames, &engine);
    spatial::AudioBuffer kernel (1, partitions * frames), block (1, frames), spectrum (1, engine.GetFftSize()),
        output (1, frames);
    bench::FillNoise (kernel, 2);
    bench::FillNoise (block, 3);
    convolver.SetKernel (kernel[0]);
    bench::RunBlocks (state, frames, [&] {
        engine.ForwardTransform (block[0], &spectrum[0]);
        convolver.Filter (spectrum[0]);
        convolver.GetOutput (&output[0]);
        benchmark::DoNotOptimize (output[0].begin());
    });
}
} // namespace

BENCHMARK (FftEngineRoundTrip)->ArgName ("B")->RangeMultiplier (2)->Range (32, 16384);
BENCHMARK (PartitionedConvolution)
    ->ArgNames ({ "B", "P" })
    ->ArgsProduct ({ { 128, 256, 512, 1024 }, { 1, 2, 4, 8, 12, 16, 24 } });
