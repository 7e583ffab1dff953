#include "ApiTestSupport.h"
#include "renderer/api/BufferFifo.h"
#include "renderer/manager/GraphManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <utility>
#include <vector>

namespace
{
constexpr std::size_t kFrames = 256;
constexpr int kRate = 48000;

// The host's audio thread renders while eight control threads post every kind of change and another thread
// switches the headphone EQ over and over: nothing may race, every block must stay finite.
TEST (SpatialAudioApiStress, SettersAndEqSwitchesWhileRendering)
{
    const auto api = spatial::test::MakeRenderer (2, kFrames, kRate);
    auto& impl = spatial::test::Impl (*api);
    impl.SetPersonalHrtfEnabled (true);
    ASSERT_TRUE (impl.EnablePresetEq (2));

    std::vector<int> objects;
    for (int mode = 0; mode < 5; ++mode)
        objects.push_back (api->AddSoundObjectSource (mode));
    const auto stereo = api->AddStereoSource (2);
    const auto field = api->AddAmbisonicSource (4);

    std::atomic<bool> running { true };
    std::atomic<int> switches { 0 };

    std::vector<std::thread> controllers;
    for (int t = 0; t < 8; ++t)
        controllers.emplace_back ([&, t] {
            std::mt19937 random (static_cast<unsigned> (t));
            std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
            while (running.load())
            {
                const auto id = objects[static_cast<std::size_t> (random() % objects.size())];
                const auto angle = unit (random) * 3.14159f;
                switch (random() % 8)
                {
                    case 0: api->SetSourcePosition (id, 2.0f * unit (random), unit (random), 2.0f * unit (random)); break;
                    case 1: api->SetListenerRotation (0.0f, std::sin (angle / 2), 0.0f, std::cos (angle / 2)); break;
                    case 2: api->SetSourceGain (id, 0.5f + 0.5f * unit (random)); break;
                    case 3: api->SetMasterGain (0.8f); break;
                    case 4: api->EnableRoomEffects (random() % 2 == 0); break;
                    case 5:
                    {
                        spatial::ReverbProperties reverb;
                        for (auto& rt : reverb.rt60)
                            rt = 0.3f + 0.2f * unit (random);
                        reverb.gain = 0.2f;
                        api->SetReverbProperties (reverb);
                        break;
                    }
                    case 6: api->SetSourceOcclusion (id, 0.5f + 0.5f * unit (random)); break;
                    default: api->SetListenerPosition (0.1f * unit (random), 0.0f, 0.1f * unit (random)); break;
                }
                std::this_thread::sleep_for (std::chrono::microseconds (50));
            }
        });

    std::thread switcher ([&] {
        for (int i = 0; i < 1000; ++i)
        {
            impl.EnableHpeq (static_cast<std::size_t> (1 + i % 152));
            switches.store (i + 1);
        }
    });

    std::mt19937 random (99);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    std::vector<float> mono (kFrames), pair (2 * kFrames), foa (4 * kFrames), out (2 * kFrames);
    int blocks = 0;
    bool allFinite = true;
    while (switches.load() < 1000 || blocks < 200)
    {
        for (auto* buffer : { &mono, &pair, &foa })
            for (auto& s : *buffer)
                s = noise (random);
        for (const auto id : objects)
            api->SetSourceInterleavedInput (id, mono.data(), 1, kFrames);
        api->SetSourceInterleavedInput (stereo, pair.data(), 2, kFrames);
        api->SetSourceInterleavedInput (field, foa.data(), 4, kFrames);
        if (api->RenderInterleavedOutput (2, kFrames, out.data()))
            allFinite = allFinite && std::all_of (out.begin(), out.end(), [] (float s) { return std::isfinite (s); });
        ++blocks;
    }

    running.store (false);
    switcher.join();
    for (auto& controller : controllers)
        controller.join();
    EXPECT_TRUE (allFinite);
    EXPECT_GE (blocks, 200);
}

/** What one control thread leaves behind: its panned object and the stereo sources it added and kept. */
struct ControlThreadResult
{
    int object = -1;
    bool objectLeft = false;
    float gain = 0.0f;
    std::vector<int> kept;
    std::vector<int> removed;
};

/** Renders blocks of 1.0 into `fed` (every other source silent) until the gain ramps have settled; the left and
    right sample of the last block's last frame. */
std::pair<float, float> HearDc (spatial::SpatialAudioApi& api, const std::vector<int>& stereo,
                                const std::vector<int>& objects)
{
    const std::vector<float> ones (2 * kFrames, 1.0f);
    std::vector<float> out (2 * kFrames, 0.0f);
    for (int block = 0; block < 8; ++block)
    {
        for (const int id : stereo)
            api.SetSourceInterleavedInput (id, ones.data(), 2, kFrames);
        for (const int id : objects)
            api.SetSourceInterleavedInput (id, ones.data(), 1, kFrames);
        if (! api.RenderInterleavedOutput (2, kFrames, out.data()))
            std::fill (out.begin(), out.end(), 0.0f);
    }
    return { out[2 * kFrames - 2], out[2 * kFrames - 1] };
}

// Four control threads add, change and remove sources while the audio thread renders; afterwards the output
// shows exactly what their last calls asked for: which sources exist, at which gains, and where each thread's
// panned object stands.
TEST (SpatialAudioApiStress, AddsRemovalsAndSettersFromSeveralThreadsEndAsTheirLastCallsSaid)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 60;
    const auto api = spatial::test::MakeRenderer (2, kFrames, kRate);
    std::vector<ControlThreadResult> results (kThreads);
    for (auto& r : results)
        r.object = api->AddSoundObjectSource (0); // stereo panning: the position decides the side

    std::atomic<int> finished { 0 };
    std::vector<std::thread> controllers;
    for (int t = 0; t < kThreads; ++t)
        controllers.emplace_back ([&, t] {
            auto& r = results[static_cast<std::size_t> (t)];
            std::mt19937 random (static_cast<unsigned> (100 + t));
            std::uniform_real_distribution<float> unit (-1.0f, 1.0f);
            // Thread t's sources end at gain (t + 1) / 64, its object hard left for even t, hard right for odd.
            r.gain = static_cast<float> (t + 1) / 64.0f;
            r.objectLeft = t % 2 == 0;
            for (int round = 0; round < kRounds; ++round)
            {
                const int id = api->AddStereoSource (2);
                EXPECT_GE (id, 0);
                api->SetSourceGain (id, unit (random));
                api->SetSourcePosition (r.object, 2.0f * unit (random), 0.0f, 2.0f * unit (random));
                api->SetSourceGain (r.object, unit (random));
                if (round % 3 == 2)
                {
                    api->RemoveSource (id);
                    r.removed.push_back (id);
                }
                else
                    r.kept.push_back (id);
                std::this_thread::yield();
            }
            for (const int id : r.kept)
                api->SetSourceGain (id, r.gain);
            api->SetSourcePosition (r.object, r.objectLeft ? -1.0f : 1.0f, 0.0f, 0.0f);
            api->SetSourceGain (r.object, 0.5f);
            finished.fetch_add (1);
        });

    std::vector<int> objects;
    for (const auto& r : results)
        objects.push_back (r.object);
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    std::vector<float> mono (kFrames), out (2 * kFrames);
    // Rendering goes on for a second's worth of blocks after the last control thread has finished, so that every
    // ramp its last calls started has settled, however late the scheduler let those calls come.
    constexpr int kSettlingBlocks = kRate / static_cast<int> (kFrames);
    int blocks = 0;
    int blocksSinceFinished = 0;
    while (blocksSinceFinished < kSettlingBlocks || blocks < 50)
    {
        if (finished.load() == kThreads)
            ++blocksSinceFinished;
        for (auto& s : mono)
            s = noise (random);
        for (const int id : objects)
            api->SetSourceInterleavedInput (id, mono.data(), 1, kFrames);
        api->RenderInterleavedOutput (2, kFrames, out.data());
        ++blocks;
    }
    for (auto& controller : controllers)
        controller.join();

    std::vector<int> allKept, allRemoved;
    for (const auto& r : results)
    {
        allKept.insert (allKept.end(), r.kept.begin(), r.kept.end());
        allRemoved.insert (allRemoved.end(), r.removed.begin(), r.removed.end());
    }
    HearDc (*api, {}, {});
    EXPECT_EQ (spatial::test::Impl (*api).GetGraphManager().GetSourceCount(), allKept.size() + objects.size());

    // Each thread's kept sources, heard alone: their number times the thread's last gain; removed ones add nothing.
    for (int t = 0; t < kThreads; ++t)
    {
        const auto& r = results[static_cast<std::size_t> (t)];
        const auto [left, right] = HearDc (*api, r.kept, {});
        const float expected = static_cast<float> (r.kept.size()) * r.gain;
        EXPECT_FLOAT_EQ (left, expected) << "thread " << t;
        EXPECT_FLOAT_EQ (right, expected) << "thread " << t;
    }
    const auto [silentLeft, silentRight] = HearDc (*api, allRemoved, {});
    EXPECT_EQ (silentLeft, 0.0f) << "removed sources";
    EXPECT_EQ (silentRight, 0.0f) << "removed sources";

    // Each panned object, heard alone: on the side its thread put it last, at its last gain.
    for (int t = 0; t < kThreads; ++t)
    {
        const auto& r = results[static_cast<std::size_t> (t)];
        const auto [left, right] = HearDc (*api, {}, { r.object });
        const float near = r.objectLeft ? left : right;
        const float far = r.objectLeft ? right : left;
        EXPECT_NEAR (near, 0.5f, 0.05f) << "thread " << t;
        EXPECT_NEAR (far, 0.0f, 1e-3f) << "thread " << t;
    }
}

// One producer and one consumer at once: every block arrives, in order, with the contents written.
TEST (BufferFifoStress, CarriesBlocksInOrderBetweenTwoThreads)
{
    constexpr int kBlocks = 20000;
    spatial::BufferFifo fifo (8, 1, 32);

    std::thread producer ([&] {
        for (int i = 0; i < kBlocks;)
        {
            if (auto* slot = fifo.AcquireInput())
            {
                slot->GetChannel (0).At (0) = static_cast<float> (i);
                slot->GetChannel (0).At (31) = static_cast<float> (i);
                fifo.ReleaseInput (slot);
                ++i;
            }
            else
                std::this_thread::yield();
        }
    });

    int expected = 0;
    while (expected < kBlocks)
    {
        if (auto* slot = fifo.AcquireOutput())
        {
            ASSERT_EQ (slot->GetChannel (0).At (0), static_cast<float> (expected));
            ASSERT_EQ (slot->GetChannel (0).At (31), static_cast<float> (expected));
            fifo.ReleaseOutput (slot);
            ++expected;
        }
        else
            std::this_thread::yield();
    }
    producer.join();
    EXPECT_TRUE (fifo.IsEmpty());
}
} // namespace
