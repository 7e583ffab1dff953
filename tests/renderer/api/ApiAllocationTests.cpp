/*
 * Renders blocks through the spatial audio API while counting heap operations, and expects none
 * from the audio thread's calls. Sources and settings are changed outside the counted stretches,
 * since those calls queue work that the next render carries out. The first test mixes source
 * kinds, input layouts and output formats; the second fills the scene to its 512 sources, empties
 * it and fills it again. The order matters throughout: queue, start the counter, then feed and
 * render.
 */
#include "ApiTestSupport.h"

#include "AllocationCounter.h"
#include "renderer/manager/GraphManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
constexpr std::size_t kFrames = 256;

// Everything the audio thread does, with every kind of source, room effects and the whole output chain on:
// feeding, rendering in all four host formats, and running queued changes, adds and removals.
TEST (SpatialAudioApiAllocation, TheAudioThreadNeverTouchesTheHeap)
{
    const auto api = spatial::test::MakeRenderer (2, kFrames, 48000);
    auto& impl = spatial::test::Impl (*api);
    ASSERT_TRUE (impl.EnableHpeq (80));
    ASSERT_TRUE (impl.EnablePresetEq (1));
    impl.SetPersonalHrtfEnabled (true);

    std::vector<int> objects;
    for (int mode = 0; mode < 5; ++mode)
        objects.push_back (api->AddSoundObjectSource (mode));
    const auto stereo = api->AddStereoSource (2);
    const auto fields = std::vector<int> { api->AddAmbisonicSource (4), api->AddAmbisonicSource (9),
                                           api->AddAmbisonicSource (16) };
    api->EnableRoomEffects (true);

    // Sized well beyond the longest read, the nine-channel interleaved feed, which takes 9 x 256 =
    // 2304 of the 4096 samples. The planar channels start 64 samples apart, so the last reads from
    // 960 to 1215.
    const auto tone = spatial::test::Sine (16 * kFrames, 440.0, 0.5, 48000);
    std::vector<std::int16_t> tone16 (tone.size());
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone16[i] = static_cast<std::int16_t> (tone[i] * 32767.0f);
    std::vector<float> outFloat (2 * kFrames);
    std::vector<std::int16_t> out16 (2 * kFrames);
    float* planarFloat[2] = { outFloat.data(), outFloat.data() + kFrames };
    std::int16_t* planar16[2] = { out16.data(), out16.data() + kFrames };

    auto block = [&] (int n) {
        const float* channels[16];
        const std::int16_t* channels16[16];
        for (int c = 0; c < 16; ++c)
        {
            channels[c] = tone.data() + c * static_cast<int> (kFrames) / 4;
            channels16[c] = tone16.data() + c * static_cast<int> (kFrames) / 4;
        }
        for (const auto id : objects)
            api->SetSourceInterleavedInput (id, tone.data(), 1, kFrames);
        api->SetSourcePlanarInput (stereo, channels16, 2, kFrames);
        api->SetSourcePlanarInput (fields[0], channels, 4, kFrames);
        api->SetSourceInterleavedInput (fields[1], tone16.data(), 9, kFrames);
        api->SetSourcePlanarInput (fields[2], channels, 16, kFrames);
        switch (n % 4)
        {
            case 0: api->RenderInterleavedOutput (2, kFrames, outFloat.data()); break;
            case 1: api->RenderInterleavedOutput (2, kFrames, out16.data()); break;
            case 2: api->RenderPlanarOutput (2, kFrames, planarFloat); break;
            default: api->RenderPlanarOutput (2, kFrames, planar16); break;
        }
    };

    // These uncounted blocks let the sources added above come in and use each output format once
    // before measuring starts.
    for (int n = 0; n < 4; ++n)
        block (n);

    // Changes of every kind, an add and a removal, all queued here and carried out by the next blocks.
    spatial::ReflectionProperties room;
    room.roomDimensions[0] = room.roomDimensions[1] = room.roomDimensions[2] = 5.0f;
    room.gain = 0.5f;
    api->SetReflectionProperties (room);
    spatial::ReverbProperties reverb;
    reverb.rt60[4] = 0.5f;
    reverb.gain = 0.3f;
    api->SetReverbProperties (reverb);
    api->SetListenerRotation (0.0f, 0.38268343f, 0.0f, 0.9238795f);
    api->SetSourcePosition (objects[3], 1.0f, 0.0f, -1.0f);
    api->SetSourceSpread (objects[3], 40.0f);
    api->SetSourceOcclusion (objects[2], 0.5f);
    const auto added = api->AddSoundObjectSource (3);
    // block() still feeds this id afterwards, so input for a removed source is measured too.
    api->RemoveSource (objects[1]);

    tessary::test::ScopedAllocationCounter counter;
    // Eight blocks use every output format twice, and the first of them also carries out the
    // queued changes.
    for (int n = 0; n < 8; ++n)
    {
        block (n);
        // Fed after the render, so this input is there for the following block.
        api->SetSourceInterleavedInput (added, tone.data(), 1, kFrames);
    }
    EXPECT_EQ (counter.GetCount(), 0u);
}

// The edges: adds beyond the source limit, and a block that removes every source while as many adds wait. The
// limit is kept where the adds are made, so the audio thread never meets a source it must refuse.
TEST (SpatialAudioApiAllocation, AddsBeyondTheLimitAndAWholeSceneChangeStayOffTheHeap)
{
    const auto api = spatial::test::MakeRenderer (2, kFrames, 48000);
    std::vector<float> out (2 * kFrames);
    const std::vector<float> tone (kFrames, 0.25f);

    std::vector<int> ids;
    for (int i = 0; i < 600; ++i)
        ids.push_back (api->AddSoundObjectSource (i % 5));
    // 600 tries against a limit of 512 leave 600 − 512 = 88 refusals, each returned as −1.
    EXPECT_EQ (std::count (ids.begin(), ids.end(), -1), 88);
    ids.erase (std::remove (ids.begin(), ids.end(), -1), ids.end());
    {
        // The inner scope ends the counter before the removals and checks below, whose own
        // allocations must not matter.
        tessary::test::ScopedAllocationCounter counter;
        api->SetSourceInterleavedInput (ids.front(), tone.data(), 1, kFrames);
        api->RenderInterleavedOutput (2, kFrames, out.data());
        EXPECT_EQ (counter.GetCount(), 0u) << "512 adds";
    }
    // The count is read after a render because adds reach the graph only when a block runs.
    EXPECT_EQ (spatial::test::Impl (*api).GetGraphManager().GetSourceCount(), 512u);

    for (const int id : ids)
        api->RemoveSource (id);
    // A removed source keeps its place in the limit until a block has run, so an add here is still
    // refused.
    EXPECT_EQ (api->AddStereoSource (2), -1) << "the removals have not run yet";
    {
        tessary::test::ScopedAllocationCounter counter;
        api->RenderInterleavedOutput (2, kFrames, out.data());
        EXPECT_EQ (counter.GetCount(), 0u) << "512 removals";
    }
    // With the places free again, 512 of these adds fit and the other 88 are refused, which the
    // source count at the end confirms.
    for (int i = 0; i < 600; ++i)
        api->AddStereoSource (2);
    tessary::test::ScopedAllocationCounter counter;
    api->RenderInterleavedOutput (2, kFrames, out.data());
    EXPECT_EQ (counter.GetCount(), 0u) << "512 adds after the scene change";
    EXPECT_EQ (spatial::test::Impl (*api).GetGraphManager().GetSourceCount(), 512u);
}
} // namespace
