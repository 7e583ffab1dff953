// Cost of the vector sample kernels and of the two mixers. The mixer cases report "load%": the time one
// block takes as a share of that block's playing time at 48 kHz (see BlockLoad.h).
#include "renderer/buffers/AudioBuffer.h"
#include "renderer/buffers/SampleKernels.h"
#include "renderer/filters/BufferMixer.h"
#include "renderer/filters/SourceMixer.h"

#include "BlockLoad.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
/** Arguments: float count, and 0 for 16-byte-aligned pointers or 1 for pointers one float off. */
template <typename Kernel>
void RunKernel (benchmark::State& state, Kernel&& kernel)
{
    const auto n = static_cast<std::size_t> (state.range (0));
    const auto offset = static_cast<std::size_t> (state.range (1));
    spatial::AudioBuffer buffer (3, n + 4);
    for (auto& channel : buffer)
        for (auto& sample : channel)
            sample = 0.25f;
    const float* a = buffer[0].begin() + offset;
    const float* b = buffer[1].begin() + offset;
    float* out = buffer[2].begin() + offset;
    for (auto _ : state)
    {
        kernel (n, a, b, out);
        benchmark::DoNotOptimize (out);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (static_cast<std::int64_t> (state.iterations() * n));
}

void KernelArguments (benchmark::internal::Benchmark* b)
{
    for (int n : { 64, 256, 1024, 4096 })
        for (int offset : { 0, 1 })
            b->Args ({ n, offset });
}

void BM_AddSamples (benchmark::State& state)
{
    RunKernel (state, spatial::AddSamples);
}

void BM_MultiplyAccumulate (benchmark::State& state)
{
    RunKernel (state, spatial::MultiplyAccumulate);
}

void BM_ScaleAccumulate (benchmark::State& state)
{
    RunKernel (state, [] (std::size_t n, const float* a, const float*, float* out) {
        spatial::ScaleAccumulate (n, 0.7f, a, out);
    });
}

void BM_ComplexMagnitudes (benchmark::State& state)
{
    RunKernel (state, [] (std::size_t n, const float* a, const float*, float* out) {
        spatial::ComplexMagnitudes (n / 2, a, out);
    });
}

BENCHMARK (BM_AddSamples)->Apply (KernelArguments);
BENCHMARK (BM_MultiplyAccumulate)->Apply (KernelArguments);
BENCHMARK (BM_ScaleAccumulate)->Apply (KernelArguments);
BENCHMARK (BM_ComplexMagnitudes)->Apply (KernelArguments);

/** Arguments: sources, output channels (16 = third-order ambisonics), block frames. Every source's gains
    move a little each block, as when sources travel, so the ramps run. */
void BM_SourceMixerMonoSources (benchmark::State& state)
{
    const auto sources = static_cast<int> (state.range (0));
    const auto channels = static_cast<std::size_t> (state.range (1));
    const auto frames = static_cast<std::size_t> (state.range (2));
    spatial::SourceMixer mixer (channels, frames);
    spatial::AudioBuffer input (1, frames);
    for (std::size_t i = 0; i < frames; ++i)
        input[0][i] = static_cast<float> (i % 100) / 100.0f;
    std::vector<float> gains (channels, 0.5f);
    int block = 0;
    bench::RunBlocks (state, frames, [&] {
        mixer.Reset();
        const float wobble = (block++ % 2) ? 0.01f : -0.01f;
        for (std::size_t c = 0; c < channels; ++c)
            gains[c] = 0.5f + wobble * static_cast<float> (c % 3);
        for (int id = 0; id < sources; ++id)
            mixer.AddMonoInput (input[0], id, gains);
        benchmark::DoNotOptimize (mixer.GetOutput());
    });
}
BENCHMARK (BM_SourceMixerMonoSources)
    ->ArgsProduct ({ { 1, 8, 64, 256 }, { 2, 16 }, { 256 } })
    ->Args ({ 64, 16, 1024 });

/** Arguments: inputs, channels, block frames. */
void BM_BufferMixer (benchmark::State& state)
{
    const auto inputs = static_cast<int> (state.range (0));
    const auto channels = static_cast<std::size_t> (state.range (1));
    const auto frames = static_cast<std::size_t> (state.range (2));
    spatial::BufferMixer mixer (channels, frames);
    spatial::AudioBuffer input (channels, frames);
    bench::RunBlocks (state, frames, [&] {
        mixer.Reset();
        for (int i = 0; i < inputs; ++i)
            mixer.AddInput (input);
        benchmark::DoNotOptimize (mixer.GetOutput());
    });
}
BENCHMARK (BM_BufferMixer)->ArgsProduct ({ { 1, 8, 64 }, { 2, 16 }, { 256 } });
} // namespace
