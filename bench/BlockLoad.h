// Helpers of the block benchmarks: deterministic noise, and the "load%" counter (time per block as a share of the
// block's playing time at 48 kHz).
#pragma once

#include "renderer/buffers/AudioBuffer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace bench
{
constexpr double kSampleRate = 48000.0;

inline void FillNoise (spatial::AudioBuffer& buffer, std::uint32_t seed)
{
    for (auto& channel : buffer)
        for (float& s : channel)
        {
            seed = 1664525u * seed + 1013904223u;
            s = static_cast<float> (seed >> 8) / 16777216.0f - 0.5f;
        }
}

/** Runs block() once per iteration and reports its mean time as load% of a block of blockFrames. */
template <typename Block>
void RunBlocks (benchmark::State& state, std::size_t blockFrames, Block&& block)
{
    double busySeconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        block();
        busySeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
    const double blockSeconds = static_cast<double> (blockFrames) / kSampleRate;
    state.counters["load%"] = 100.0 * busySeconds / (static_cast<double> (state.iterations()) * blockSeconds);
}
} // namespace bench
