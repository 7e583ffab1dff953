// One pass of the renderer graph per block, as "load%" at 48 kHz (see BlockLoad.h): 1, 16 and 64 sound objects at
// binaural order 3, every one moving every block, for blocks of 64, 256 and 1024 frames, with the room effects
// off and on. Each block does what the renderer does around a pass: the per-source gain update, the room updates
// while room effects are on, the input copy of every source, then the pass itself, with denormals flushed as the
// renderer does around every block. A second row removes all 512 sources (every kind and order) in one block,
// as a scene change does: load% is that block's removals and pass against a 256-frame block.
#include "renderer/buffers/ScopedFlushToZero.h"
#include "renderer/effects/SourceGains.h"
#include "renderer/manager/GraphManager.h"
#include "renderer/settings/RendererConstants.h"

#include "BlockLoad.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace
{
void GraphPass (benchmark::State& state)
{
    const auto frames = static_cast<std::size_t> (state.range (0));
    const auto sources = static_cast<int> (state.range (1));
    const bool roomEffects = state.range (2) != 0;

    spatial::RendererSettings settings (2, frames, static_cast<int> (bench::kSampleRate));
    spatial::ReflectionProperties room;
    room.roomDimensions[0] = 8.0f;
    room.roomDimensions[1] = 3.0f;
    room.roomDimensions[2] = 12.0f;
    room.cutoffFrequency = 4000.0f;
    for (float& c : room.wallCoefficients)
        c = 0.6f;
    room.gain = roomEffects ? 0.5f : 0.0f;
    settings.SetReflectionProperties (room);
    spatial::ReverbProperties reverb;
    for (float& t : reverb.rt60)
        t = 1.2f;
    reverb.gain = roomEffects ? 0.3f : 0.0f;
    settings.SetReverbProperties (reverb);

    spatial::GraphManager graph (settings);
    graph.EnableRoomEffects (roomEffects);
    auto& records = settings.GetSourceParametersMap();
    for (int id = 0; id < sources; ++id)
    {
        records.Add (id).spreadDegrees = static_cast<float> (id); // remembers the source's place on the circle
        graph.AddSoundObjectSource (id, 3, true, true);
    }
    spatial::AudioBuffer noise (1, frames);
    bench::FillNoise (noise, 11);

    float time = 0.0f;
    const auto block = [&] {
        const spatial::ScopedFlushToZero noDenormals;
        time += static_cast<float> (frames) / static_cast<float> (bench::kSampleRate);
        records.ForEach ([&] (spatial::SourceParameters* p) {
            const float angle = 0.5f * time + 0.4f * p->spreadDegrees;
            p->position = spatial::Position (3.0f * std::sin (angle), 0.3f, -3.0f * std::cos (angle));
            spatial::UpdateSourceGains (settings.GetMasterGain(), room.gain, reverb.gain, settings.GetHeadPosition(), p);
        });
        if (graph.GetRoomEffectsEnabled())
        {
            graph.UpdateReflections();
            graph.UpdateReverb();
        }
        for (int id = 0; id < sources; ++id)
            graph.GetSourceInputBuffer (id)->GetChannel (0) = noise[0];
        graph.ProcessGraph();
        benchmark::DoNotOptimize (graph.GetStereoOutput());
    };
    // The reverb glides to new properties by a fixed share of the distance left per block, which settles within
    // about 12 s; the steady state after it is measured.
    const double warmUpSeconds = roomEffects ? 15.0 : 1.0;
    const auto warmUpBlocks = static_cast<int> (warmUpSeconds * bench::kSampleRate / static_cast<double> (frames));
    for (int warmUp = 0; warmUp < warmUpBlocks; ++warmUp)
        block();
    bench::RunBlocks (state, frames, block);
}

void GraphCases (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({ "frames", "sources", "room" });
    for (const int frames : { 64, 256, 1024 })
        for (const int sources : { 1, 16, 64 })
            for (const int room : { 0, 1 })
                b->Args ({ frames, sources, room });
}

void RemoveEverySourceInOneBlock (benchmark::State& state)
{
    constexpr std::size_t frames = 256;
    spatial::RendererSettings settings (2, frames, static_cast<int> (bench::kSampleRate));
    spatial::GraphManager graph (settings);
    const auto sources = static_cast<int> (spatial::kMaxSourceCount);

    double busySeconds = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        graph.ReleaseRetiredSources();
        for (int id = 0; id < sources; ++id)
        {
            if (id % 8 == 0)
                graph.AddStereoSource (id);
            else if (id % 8 == 1)
                graph.AddAmbisonicSource (id, 16);
            else
                graph.AddSoundObjectSource (id, 1 + id % 3, id % 4 != 0, true);
        }
        graph.ProcessGraph();
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        for (int id = 0; id < sources; ++id)
            graph.RemoveSource (id);
        graph.ProcessGraph();
        busySeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }
    const double blockSeconds = static_cast<double> (frames) / bench::kSampleRate;
    state.counters["load%"] = 100.0 * busySeconds / (static_cast<double> (state.iterations()) * blockSeconds);
}
} // namespace

BENCHMARK (GraphPass)->Apply (GraphCases)->Unit (benchmark::kMicrosecond);
BENCHMARK (RemoveEverySourceInOneBlock)->Unit (benchmark::kMillisecond);
