// The audio thread renders while a loader thread reloads the personal HRTF and the EQs through the profile
// callbacks and a third thread flips the personal-HRTF switch, and renderers destroyed while a callback runs on
// them: run under ThreadSanitizer and AddressSanitizer.
#include "PersonalProfileSupport.h"

#include "KavrelSpatial.h"
#include "renderer/api/ProfileCallbacks.h"
#include "renderer/api/RenderPassFence.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
using namespace spatial;
using namespace spatial::test;

// GoogleTest owns the registered environment and runs its SetUp before the first test. Only the
// registration matters, so nothing reads the variable.
[[maybe_unused]] auto* const statusBlock = ::testing::AddGlobalTestEnvironment (new PrivateStatusBlock());

constexpr std::size_t kFrames = 128;
constexpr int kRate = 48000;
constexpr int kSwitches = 1000;

TEST (PersonalProfileStress, ReloadsEqSwitchesAndTogglesWhileRendering)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    const auto load = Impl (*api).BeginProfileLoad();
    void* const user = load.GetUserValue();
    // The switch thread needs personal sets from the start: without a loaded profile, switching on
    // is refused and the built-in sets stay.
    ASSERT_TRUE (loadHRTFCallback (TestSofa ("analytic_48k.sofa").c_str(), user));

    const auto object = api->AddSoundObjectSource (3);
    // Nine channels are a second-order field, (2 + 1) squared.
    const auto field = api->AddAmbisonicSource (9);
    api->SetSourcePosition (object, -0.7f, 0.0f, -0.7f);

    std::atomic<bool> running { true };
    std::atomic<int> loads { 0 }, toggles { 0 }, blocks { 0 };
    std::atomic<bool> allFinite { true };

    std::thread audio ([&] {
        // The generator and the buffers belong to this thread alone, and the fixed seed gives the
        // same noise in each run.
        std::mt19937 random (1);
        std::uniform_real_distribution<float> noise (-0.3f, 0.3f);
        std::vector<float> mono (kFrames), ambisonic (9 * kFrames), out (2 * kFrames);
        while (running.load())
        {
            for (auto& s : mono)
                s = noise (random);
            for (auto& s : ambisonic)
                s = noise (random);
            api->SetSourceInterleavedInput (object, mono.data(), 1, kFrames);
            api->SetSourceInterleavedInput (field, ambisonic.data(), 9, kFrames);
            // The output is checked only when a block was rendered; otherwise the buffer holds
            // nothing new.
            if (api->RenderInterleavedOutput (2, kFrames, out.data()))
                for (const auto s : out)
                    if (! std::isfinite (s))
                        allFinite = false;
            ++blocks;
        }
    });

    std::thread loader ([&] {
        const std::string files[] { TestSofa ("analytic_48k.sofa"), TestSofa ("analytic_delays.sofa"),
                                    TestSofa ("analytic_26.sofa") };
        for (std::size_t i = 0; running.load(); ++i)
        {
            // The ids run from 1 to 152 and wrap: i = 151 gives 152, i = 152 gives 1 again. Id 0
            // is never asked for here.
            loadHPEQCallback (1 + i % 152, user);
            // Every fourth pass gives 0, which switches the preset EQ off.
            loadPresetEqCallback (i % 4, user);
            // The third file lacks directions that order 2 needs, so each third load is refused
            // and must leave the sets in place while they are being rendered.
            loadHRTFCallback (files[i % 3].c_str(), user);
            ++loads;
        }
    });

    std::thread switcher ([&] {
        for (int i = 0; i < kSwitches; ++i)
        {
            // Even i asks for on, odd for off. Variant 4 has no set, so i = 10 asks for on and
            // falls back to the built-in sets, while i = 3 is a plain switch-off.
            api->EnablePersonalHrtf (i % 2 == 0, i % 7 == 3 ? 4 : 0);
            ++toggles;
        }
    });

    switcher.join();
    // The switch thread may finish early. Twenty loads bring each of the three files round at
    // least six times.
    while (loads.load() < 20)
        std::this_thread::yield();
    running = false;
    loader.join();
    audio.join();

    EXPECT_TRUE (allFinite.load());
    EXPECT_EQ (toggles.load(), kSwitches);
    EXPECT_GT (blocks.load(), 0);

    // Whatever the last calls left, the switch still answers for what it switched.
    ASSERT_TRUE (loadHRTFCallback (TestSofa ("analytic_48k.sofa").c_str(), user));
    EXPECT_TRUE (api->EnablePersonalHrtf (true, 0));
    EXPECT_EQ (ActiveSets (*api), PersonalSets (*api));
    EXPECT_FALSE (api->EnablePersonalHrtf (false, 0));
    EXPECT_EQ (ActiveSets (*api), BuiltInSets (*api));
}

TEST (ProfileCallbacks, DestroyingTheRendererWaitsForARunningCallback)
{
    const auto path = TestSofa ("analytic_48k.sofa");
    // The round number shifts the moment of destruction: round 0 may destroy the renderer before
    // the first callback, round 4 does so after at least four passes.
    for (int round = 0; round < 5; ++round)
    {
        auto api = MakeRenderer (2, kFrames, kRate);
        const auto load = Impl (*api).BeginProfileLoad();
        void* const user = load.GetUserValue();
        std::atomic<int> calls { 0 };
        std::atomic<bool> refused { false };

        std::thread loader ([&] {
            while (! refused.load())
            {
                const bool loaded = loadHRTFCallback (path.c_str(), user);
                loadHPEQCallback (5, user);
                ++calls;
                // The file is a good one, so a refusal means that the renderer has gone, and it
                // ends the loop.
                refused = ! loaded;
            }
        });
        while (calls.load() < round)
            std::this_thread::yield();
        api.reset();
        loader.join();
        EXPECT_FALSE (loadHRTFCallback (path.c_str(), user));
    }
}

TEST (RenderPassFence, WaitsForThePassUnderWay)
{
    RenderPassFence fence;
    fence.WaitForRunningPass(); // no pass: returns at once

    std::atomic<bool> waited { false };
    // The pass begins before the waiter starts, so the waiter is sure to find it open.
    fence.BeginPass();
    std::thread waiter ([&] {
        fence.WaitForRunningPass();
        waited = true;
    });
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    EXPECT_FALSE (waited.load()) << "the pass has not ended";
    fence.EndPass();
    // The join returns only if EndPass woke the waiter.
    waiter.join();
    EXPECT_TRUE (waited.load());
}
} // namespace
