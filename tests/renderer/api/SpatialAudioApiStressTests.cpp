#include "ApiTestSupport.h"
#include "renderer/api/BufferFifo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>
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
