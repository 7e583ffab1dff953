/*
 * Drives the spatial audio renderer through its interface and checks return values, rendered
 * samples and the exact text of its warnings. The usual path is to build a renderer for a fixed
 * stereo format, add sources, set values, feed one block per source and render. Adds and setters
 * are queued, and the queue is worked off inside later feeding or rendering calls, so a test that
 * looks for a task's effect or warning has to make such a call first. A fed block serves one
 * render, and a capture must be alive before the call whose warnings it is to hold. A global
 * environment, registered before any test runs, keeps the profile slots away from real data.
 */
#include "ApiTestSupport.h"
#include "TemporaryDirectory.h"
#include "UniqueName.h"
#include "WarningCapture.h"
#include "platform/system/SharedMemory.h"
#include "renderer/buffers/ScopedFlushToZero.h"
#include "renderer/manager/GraphManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <streambuf>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
using spatial::SpatialAudioApi;
using spatial::test::Impl;
using spatial::test::MakeRenderer;
using spatial::test::WarningCapture;

// Several expected texts depend on this number: two channels of 512 frames are the 1024 samples
// named in the output size warning, and the wrapping constants below are chosen to come out at the
// same 1024. Changing it means changing those too.
constexpr std::size_t kFrames = 512;
constexpr int kRate = 48000;
// A value no test here renders, so a buffer still full of it has not been written. It is copied
// and never computed with, which makes exact comparison valid.
constexpr float kSentinel = 123.0f;
// The product with two channels looks like a correct buffer, so only a check made before
// multiplying, or on the frame count itself, can refuse it. The shift by 63 needs a 64-bit size_t.
constexpr std::size_t kWrappingFrames = (std::size_t { 1 } << 63) + kFrames;
// 512 x (2^55 + 2) wraps round to 1024 samples.
constexpr std::size_t kWrappingChannels = (std::size_t { 1 } << 55) + 2;

/** The profile slots reach the profile library: here it finds an empty data folder, no settings, a service
    address where nothing listens and a shared status block of this binary alone. */
class NoProfileAnywhere : public ::testing::Environment
{
public:
    // Must run before the first call into the profile library, which GoogleTest ensures by setting
    // up environments ahead of all tests. The last argument 1 replaces values inherited from the
    // shell. setenv copies its strings, so the temporary path built for the settings entry may die
    // at the end of its statement.
    void SetUp() override
    {
        ::setenv ("TESSARY_DATA_ROOT", folder.path().c_str(), 1);
        ::setenv ("TESSARY_SETTINGS_FILE", (folder.path() / "no-settings").c_str(), 1);
        ::setenv ("TESSARY_SERVICE_URL", "https://127.0.0.1:1/", 1);
        ::setenv ("TESSARY_SHARED_STATUS_NAME", statusName.c_str(), 1);
    }

    void TearDown() override
    {
        // The wait comes before the removal so that background work has its chance to finish while
        // the shared block and the temporary folder still exist.
        kavrelWaitUntilIdle (60000);
        tessary::platform::SharedMemoryBlock::remove (statusName);
    }

private:
    // Lives as long as the environment object, which GoogleTest deletes after the run, so the path
    // exported in SetUp stays valid for all tests.
    tessary::test::TemporaryDirectory folder;
    // Made once and kept, because SetUp and TearDown must use the same name: a second call to
    // makeUniqueName would give a name under which there is nothing to remove.
    const std::string statusName = tessary::test::makeUniqueName ("tessary-test-renderer-api-status");
};

// Registration happens during static initialisation, since it has to precede RUN_ALL_TESTS.
// GoogleTest takes ownership of the object, so nothing here deletes it; the pointer exists just to
// give the call a place to run.
[[maybe_unused]] auto* const noProfile = ::testing::AddGlobalTestEnvironment (new NoProfileAnywhere());

/** The results of calling all 36 slots once, through the interface. */
struct SlotResults
{
    bool outputs[4] {};
    int ids[3] {};
    // This field, webApp and sessionCount start at values the tests do not expect (they look for
    // false, false and 0), so a result that was never assigned shows up as a failure.
    bool personalHrtf = true;
    bool webApp = true;
    int sessionCount = -2;
    SessionResult session {};
    bool bufferUntouched = true;
};

// Calls the outputs first, while a fresh renderer has no source, and then uses the same buffers as
// input. The ids returned by the adds go straight into the setters, so with a refused renderer the
// setters receive -1, which is part of what is tested. The frame count must be at least 1, because
// the buffers are sized from it.
SlotResults CallEverySlot (SpatialAudioApi& api, std::size_t frames)
{
    SlotResults r;
    // One allocation of 2 x frames samples serves both layouts: interleaved as it stands, planar
    // as two halves. The 77 below plays the part of the sentinel for 16-bit samples.
    std::vector<float> floats (2 * frames, kSentinel);
    std::vector<std::int16_t> shorts (2 * frames, 77);
    float* floatChannels[2] = { floats.data(), floats.data() + frames };
    std::int16_t* shortChannels[2] = { shorts.data(), shorts.data() + frames };

    r.outputs[0] = api.RenderInterleavedOutput (2, frames, shorts.data());
    r.outputs[1] = api.RenderInterleavedOutput (2, frames, floats.data());
    r.outputs[2] = api.RenderPlanarOutput (2, frames, shortChannels);
    r.outputs[3] = api.RenderPlanarOutput (2, frames, floatChannels);
    api.SetListenerPosition (1, 2, 3);
    api.SetListenerRotation (0, 0, 0, 1);
    api.SetMasterGain (0.5f);
    api.SetLoudspeakerMode (true);
    r.ids[0] = api.AddAmbisonicSource (4);
    r.ids[1] = api.AddStereoSource (2);
    r.ids[2] = api.AddSoundObjectSource (3);
    api.SetSourceInterleavedInput (r.ids[1], shorts.data(), 2, frames);
    api.SetSourceInterleavedInput (r.ids[1], floats.data(), 2, frames);
    const std::int16_t* constShorts[2] = { shorts.data(), shorts.data() + frames };
    const float* constFloats[2] = { floats.data(), floats.data() + frames };
    api.SetSourcePlanarInput (r.ids[1], constShorts, 2, frames);
    api.SetSourcePlanarInput (r.ids[1], constFloats, 2, frames);
    api.SetSourceDistanceAttenuation (r.ids[2], 0.5f);
    api.SetSourceDistanceRolloff (r.ids[2], 1, 1, 10);
    api.SetSourcePosition (r.ids[2], 0, 0, -2);
    api.SetSourceRoomEffectsGain (r.ids[2], 0.5f);
    api.SetSourceRotation (r.ids[2], 0, 0, 0, 1);
    api.SetSourceGain (r.ids[2], 0.5f);
    api.SetSourceDirectivity (r.ids[2], 0.5f, 2.0f);
    api.SetListenerDirectivity (r.ids[2], 0.5f, 2.0f);
    api.SetSourceNearFieldGain (r.ids[2], 0.5f);
    api.SetSourceOcclusion (r.ids[2], 0.5f);
    api.SetSourceSpread (r.ids[2], 30.0f);
    api.EnableRoomEffects (true);
    api.SetReflectionProperties (spatial::ReflectionProperties {});
    api.SetReverbProperties (spatial::ReverbProperties {});
    api.LoadKavrelData ("key", "en", false, nullptr, nullptr, nullptr);
    r.personalHrtf = api.EnablePersonalHrtf (true, 0);
    r.webApp = api.LaunchWebApp ("key", "en");
    r.sessionCount = api.GetLocalSessionIDCount();
    // Asked for without looking at the count, so with no sessions the index 0 is already past the
    // end and the slot has to cope with that.
    r.session = api.GetLocalSessionID (0);
    api.RemoveSource (r.ids[0]);

    // Taken after the last slot, so it covers the input calls, which must not write to the host's
    // memory, as well as the outputs.
    r.bufferUntouched = std::all_of (floats.begin(), floats.end(), [] (float s) { return s == kSentinel; })
                     && std::all_of (shorts.begin(), shorts.end(), [] (std::int16_t s) { return s == 77; });
    return r;
}

//==============================================================================================================
TEST (SpatialAudioApiFactory, AcceptsAndRefusesFormats)
{
    struct Case
    {
        std::size_t channels;
        std::size_t frames;
        int rate;
        bool complete;
        // Expected for refused formats too. The rows fit a choice of 44100 for whole multiples of
        // 44100 and 48000 for the rest: 88200 is 2 x 44100 and gives 44100, 22050 is only half of
        // it and gives 48000, and 0 counts as a multiple, so it gives 44100 although the format is
        // refused.
        int targetRate;
        const char* warning;
    };
    // The limits are met from both sides where it matters: 32 and 31 frames, 16384 and 16385, 8000
    // and 7999 Hz. Each refused row breaks one limit only, because the warning text is compared
    // whole and a second violation could add to it.
    const Case cases[] {
        { 2, 512, 48000, true, 48000, "" },
        { 2, 512, 44100, true, 44100, "" },
        { 2, 512, 88200, true, 44100, "" },
        { 2, 512, 22050, true, 48000, "" },
        { 2, 32, 48000, true, 48000, "" },
        { 2, 16384, 48000, true, 48000, "" },
        { 2, 64, 8000, true, 48000, "" },
        { 2, 64, 384000, true, 48000, "" },
        { 1, 512, 48000, false, 48000, "Only stereo output is supported" },
        { 6, 512, 48000, false, 48000, "Only stereo output is supported" },
        { 2, 31, 48000, false, 48000, "The minimum number of frames per buffer is 32 samples" },
        { 2, 16385, 48000, false, 48000, "Only frame lengths up to 16384 are supported." },
        { 2, 0, 48000, false, 48000, "The minimum number of frames per buffer is 32 samples" },
        { 2, 512, 0, false, 44100, "Only sample rates from 8000 to 384000 Hz are supported." },
        { 2, 512, -1, false, 48000, "Only sample rates from 8000 to 384000 Hz are supported." },
        { 2, 512, 10'000'000, false, 48000, "Only sample rates from 8000 to 384000 Hz are supported." },
        { 2, 512, 7999, false, 48000, "Only sample rates from 8000 to 384000 Hz are supported." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.channels) + " channels, " + std::to_string (c.frames) + " frames, "
                      + std::to_string (c.rate) + " Hz");
        // Has to exist before the renderer, since the format is checked and the warnings are
        // written during construction.
        WarningCapture warnings;
        const auto api = MakeRenderer (c.channels, c.frames, c.rate);
        // A refused format still yields an object. The caller learns of the refusal from
        // IsComplete and the warning, not from a null pointer.
        ASSERT_NE (api, nullptr);
        auto& impl = Impl (*api);
        EXPECT_EQ (impl.IsComplete(), c.complete);
        EXPECT_EQ (impl.GetTargetSampleRate(), c.targetRate);
        EXPECT_EQ (warnings.GetText(), c.warning);
        EXPECT_EQ (impl.HasLimiterStage(), c.complete);
        EXPECT_EQ (impl.HasEqStages(), c.complete);
        // A refused renderer reports 256 whatever length was asked for: the row with 16385 frames
        // expects 256, the accepted one with 16384 expects 16384.
        EXPECT_EQ (impl.GetEqBlockSize(), c.complete ? c.frames : 256u);
    }
}

TEST (SpatialAudioApiFactory, IncompleteRendererIsSafeInEverySlot)
{
    // The rows hold signed 64-bit values because they mix counts with a rate of -1; each value is
    // cast to its own type at the call. The first row names the vector type and so fixes the
    // element type for the bare braces after it.
    for (const auto& format : { std::vector<long long> { 1, 512, 48000 }, { 2, 31, 48000 }, { 2, 16385, 48000 },
                                { 2, 512, 0 }, { 2, 512, -1 }, { 2, 512, 10'000'000 } })
    {
        const auto frames = static_cast<std::size_t> (format[1]);
        const auto api = MakeRenderer (static_cast<std::size_t> (format[0]), frames, static_cast<int> (format[2]));
        ASSERT_NE (api, nullptr);

        // Twice: the first round's setters and adds must have left nothing behind for the second.
        for (int round = 0; round < 2; ++round)
        {
            // The rows here have 512, 31 and 16385 frames, so the maximum changes nothing for
            // them; it keeps the buffers from being empty should a row with 0 frames be added.
            const auto r = CallEverySlot (*api, std::max<std::size_t> (frames, 1));
            EXPECT_FALSE (r.outputs[0] || r.outputs[1] || r.outputs[2] || r.outputs[3]);
            EXPECT_TRUE (r.bufferUntouched);
            EXPECT_EQ (r.ids[0], -1);
            EXPECT_EQ (r.ids[1], -1);
            EXPECT_EQ (r.ids[2], -1);
            EXPECT_FALSE (r.personalHrtf);
        }
        // These two are reached through the implementation, as CallEverySlot does not cover them.
        // Preset 2 is accepted by a complete renderer in the output chain test further down, so
        // the refusal here comes from the format and not from the number.
        EXPECT_FALSE (Impl (*api).EnableHpeq (5));
        EXPECT_FALSE (Impl (*api).EnablePresetEq (2));
    }
}

// The same calls as for the refused formats, now on a complete renderer: the adds succeed, yet the
// profile slots must still report that there is nothing, because the environment leaves them
// nothing to find.
TEST (SpatialAudioApi, EveryProfileSlotAnswersWithoutAProfileOrService)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    const auto r = CallEverySlot (*api, kFrames);
    // Ids count up from 0 in the order of the adds in CallEverySlot: ambisonic, stereo, sound
    // object.
    EXPECT_EQ (r.ids[0], 0);
    EXPECT_EQ (r.ids[1], 1);
    EXPECT_EQ (r.ids[2], 2);
    EXPECT_FALSE (r.personalHrtf);
    EXPECT_FALSE (r.webApp);
    EXPECT_EQ (r.sessionCount, 0);
    // With a count of 0, index 0 names no session; the slot answers with code -1 instead of
    // failing.
    EXPECT_EQ (r.session.code, -1);
    EXPECT_STREQ (r.session.sessionKey, "");
}

//==============================================================================================================
TEST (SpatialAudioApiOutput, RefusesBadBuffersWithTheirWarning)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    api->AddStereoSource (2);

    // Room for 2048 samples, twice the accepted size, so the row with 1024 frames describes memory
    // that really exists and is refused for its size alone.
    std::vector<float> floats (4 * kFrames, kSentinel);
    std::vector<std::int16_t> shorts (4 * kFrames, 77);
    float* floatChannels[2] = { floats.data(), floats.data() + kFrames };
    std::int16_t* shortChannels[2] = { shorts.data(), shorts.data() + kFrames };
    float* missingChannel[2] = { floats.data(), nullptr };

    struct Case
    {
        const char* name;
        // Called later in the loop, so that its warnings fall into the capture made for its row.
        // The lambdas hold references to the buffers and to api, which therefore must outlive the
        // table.
        std::function<bool()> call;
        const char* warning;
    };
    // The mono row has the right total, 1 x 1024 samples, so nothing but the channel check can
    // refuse it. The four-channel row passes an array of only two pointers: the count has to be
    // refused before the array is walked, or the third pointer would be read past its end. The
    // last four rows pass frame counts whose doubled value looks correct.
    const std::vector<Case> cases {
        { "null int16", [&] { return api->RenderInterleavedOutput (2, kFrames, static_cast<std::int16_t*> (nullptr)); },
          "Ignoring nullptr buffer" },
        { "null float", [&] { return api->RenderInterleavedOutput (2, kFrames, static_cast<float*> (nullptr)); },
          "Ignoring nullptr buffer" },
        { "null planar", [&] { return api->RenderPlanarOutput (2, kFrames, static_cast<float* const*> (nullptr)); },
          "Ignoring nullptr buffer" },
        { "null planar channel", [&] { return api->RenderPlanarOutput (2, kFrames, missingChannel); },
          "Ignoring nullptr buffer" },
        { "mono 1024", [&] { return api->RenderInterleavedOutput (1, 2 * kFrames, floats.data()); },
          "Output buffer must be stereo" },
        { "four channels", [&] { return api->RenderPlanarOutput (4, kFrames, shortChannels); },
          "Output buffer must be stereo" },
        { "256 frames", [&] { return api->RenderInterleavedOutput (2, kFrames / 2, shorts.data()); },
          "Output buffer size must be 1024 samples" },
        { "1024 frames", [&] { return api->RenderPlanarOutput (2, 2 * kFrames, floatChannels); },
          "Output buffer size must be 1024 samples" },
        // 2 x (2^63 + 512) wraps round to 1024 samples.
        { "wrapping frames, int16", [&] { return api->RenderInterleavedOutput (2, kWrappingFrames, shorts.data()); },
          "Output buffer size must be 1024 samples" },
        { "wrapping frames, float", [&] { return api->RenderInterleavedOutput (2, kWrappingFrames, floats.data()); },
          "Output buffer size must be 1024 samples" },
        { "wrapping frames, planar int16", [&] { return api->RenderPlanarOutput (2, kWrappingFrames, shortChannels); },
          "Output buffer size must be 1024 samples" },
        { "wrapping frames, planar float", [&] { return api->RenderPlanarOutput (2, kWrappingFrames, floatChannels); },
          "Output buffer size must be 1024 samples" },
    };

    for (const auto& c : cases)
    {
        WarningCapture warnings;
        // False alone would prove little, since a source that was never fed also gives false. The
        // warning text is what tells a refused buffer from an empty mix.
        EXPECT_FALSE (c.call()) << c.name;
        EXPECT_EQ (warnings.GetText(), c.warning) << c.name;
    }
    EXPECT_TRUE (std::all_of (floats.begin(), floats.end(), [] (float s) { return s == kSentinel; }));
    EXPECT_TRUE (std::all_of (shorts.begin(), shorts.end(), [] (std::int16_t s) { return s == 77; }));
}

// A false return means that nothing was written, so a host that wants silence has to clear the
// buffer itself. Three blocks are asked for to show that the first one leaves no state that
// changes the answer.
TEST (SpatialAudioApiOutput, NothingMixedLeavesTheBufferAsItWas)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    std::vector<float> buffer (2 * kFrames, kSentinel);
    for (int block = 0; block < 3; ++block)
        EXPECT_FALSE (api->RenderInterleavedOutput (2, kFrames, buffer.data()));
    EXPECT_TRUE (std::all_of (buffer.begin(), buffer.end(), [] (float s) { return s == kSentinel; }));
}

/** A stereo source fed one block of (left, right); the rendered float block, interleaved. */
std::vector<float> RenderStereo (SpatialAudioApi& api, int id, const std::vector<float>& left,
                                 const std::vector<float>& right)
{
    // Both vectors must have the same length, and that length must be the renderer's block size:
    // the left one's size is used for both channels and for the output.
    const float* channels[2] = { left.data(), right.data() };
    api.SetSourcePlanarInput (id, channels, 2, left.size());
    // Filled with the sentinel so that a refused render returns samples that fail the caller's
    // comparison too.
    std::vector<float> out (2 * left.size(), kSentinel);
    // EXPECT and not ASSERT, because GoogleTest's fatal assertions can be used only in functions
    // that return void.
    EXPECT_TRUE (api.RenderInterleavedOutput (2, left.size(), out.data()));
    return out;
}

TEST (SpatialAudioApiOutput, FloatHostGetsTheMixAndInt16HostItsScaledTruncation)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    const auto id = api->AddStereoSource (2);
    auto left = spatial::test::Sine (kFrames, 1000.0, 0.6, kRate);
    auto right = spatial::test::Sine (kFrames, 300.0, -0.9, kRate);
    left[7] = 1.5f; // beyond full scale: clamped in 16 bits
    right[9] = -1.5f;

    // Compared for exact equality: at unit gain a stereo source reaches a float host bit for bit,
    // the 1.5 at index 7 included, so nothing on the way clamps or rescales it.
    const auto floats = RenderStereo (*api, id, left, right);
    EXPECT_EQ (floats, spatial::test::Interleave (left, right));

    // The render above used up the block, so the same samples are fed again for the 16-bit pass.
    const float* channels[2] = { left.data(), right.data() };
    api->SetSourcePlanarInput (id, channels, 2, kFrames);
    std::vector<std::int16_t> l (kFrames), r (kFrames);
    std::int16_t* planar[2] = { l.data(), r.data() };
    ASSERT_TRUE (api->RenderPlanarOutput (2, kFrames, planar));
    for (std::size_t i = 0; i < kFrames; ++i)
    {
        const auto expected = [] (float x) {
            // Scaling, clamping and then truncating towards zero, in that order. A sample of 0.5
            // becomes 16383.5 and so 16383; 1.5 becomes 49150.5 and is held at 32767; -1.5 ends at
            // -32767, so -32768 is never produced. Clamping after the cast would be too late, as
            // converting an out-of-range float to an integer is undefined.
            return static_cast<std::int16_t> (std::clamp (x * 32767.0f, -32767.0f, 32767.0f));
        };
        ASSERT_EQ (l[i], expected (left[i])) << i;
        ASSERT_EQ (r[i], expected (right[i])) << i;
    }
}

//==============================================================================================================
TEST (SpatialAudioApiTasks, SettersBeforeARefusedCallApplyAtTheNextAcceptedOneInOrder)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    const auto id = api->AddStereoSource (2);
    api->SetMasterGain (0.25f);
    api->SetSourceGain (id, 0.5f);
    api->SetMasterGain (0.5f); // later wins

    std::vector<float> wrongSize (kFrames);
    // A call refused for its size (2 x 256 samples) must leave the queued gains waiting. If it
    // dropped them, the next block would come out at 1.0.
    EXPECT_FALSE (api->RenderInterleavedOutput (2, kFrames / 2, wrongSize.data()));

    const std::vector<float> ones (kFrames, 1.0f);
    const auto out = RenderStereo (*api, id, ones, ones);
    // The source gain 0.5 times the later master gain 0.5 is 0.25; had the first master gain won,
    // it would be 0.125. All samples are checked, so the gains hold from the very first one,
    // without a fade from 1.0. Powers of two keep the comparison exact.
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float s) { return s == 0.25f; }));
}

// The add and the position wait in the queue together, so the source must never be heard at a
// default place. A block that began in the centre and moved to the left would put energy into the
// right channel and fail the second bound.
TEST (SpatialAudioApiTasks, PositionPostedWithTheAddAppliesFromTheFirstBlock)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    const auto id = api->AddSoundObjectSource (0); // stereo panning
    api->SetSourcePosition (id, -1.0f, 0.0f, 0.0f); // hard left

    const std::vector<float> ones (kFrames, 1.0f);
    api->SetSourceInterleavedInput (id, ones.data(), 1, kFrames);
    std::vector<float> left (kFrames), right (kFrames);
    float* channels[2] = { left.data(), right.data() };
    ASSERT_TRUE (api->RenderPlanarOutput (2, kFrames, channels));

    double leftEnergy = 0.0, rightEnergy = 0.0;
    for (std::size_t i = 0; i < kFrames; ++i)
    {
        leftEnergy += left[i] * left[i];
        rightEnergy += right[i] * right[i];
    }
    // The input has an energy of 512, one per frame. The left channel must keep more than 256 of
    // it, and the right must stay below a millionth of the left, which is a thousandth in
    // amplitude.
    EXPECT_GT (leftEnergy, 0.5 * kFrames);
    EXPECT_LT (rightEnergy, 1e-6 * leftEnergy);
}

// Destruction runs what is still queued before the graph goes: a removal of an unknown source then warns, and an
// add followed by its removal does not (the add ran first).
TEST (SpatialAudioApiTasks, DestructionRunsTheQueuedTasks)
{
    // Declared outside the inner scopes, because the warning is written while api is destroyed at
    // the closing brace and is read after that.
    WarningCapture warnings;
    {
        const auto api = MakeRenderer (2, kFrames, kRate);
        api->RemoveSource (7);
    }
    EXPECT_EQ (warnings.GetText(), "Source node 7 not found");

    warnings.Clear();
    {
        const auto api = MakeRenderer (2, kFrames, kRate);
        const auto id = api->AddStereoSource (2);
        api->RemoveSource (id);
    }
    EXPECT_EQ (warnings.GetText(), "");
}

// A refused add must not use up an id: six refusals stand between id 0 and id 1, and the next
// accepted source still gets 1. The ids asserted below therefore depend on the order of the calls.
TEST (SpatialAudioApiTasks, IdsStayContiguousAfterRefusals)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    WarningCapture warnings;

    EXPECT_EQ (api->AddAmbisonicSource (4), 0);
    // A full ambisonic set has (order + 1) squared channels, so 4, 9 and 16 are accepted in this
    // test. Here 0 to 3 are too few, and 8 and 15 fall just short of the next square.
    for (const std::size_t refused : { 0, 1, 2, 3, 8, 15 })
        EXPECT_EQ (api->AddAmbisonicSource (refused), -1) << refused;
    // Searched for and not compared whole, since the capture holds the warnings of all the
    // refusals so far, run together.
    EXPECT_NE (warnings.GetText().find ("Invalid number of channels for the ambisonic source: 8"), std::string::npos);
    EXPECT_EQ (api->AddAmbisonicSource (9), 1);
    EXPECT_EQ (api->AddStereoSource (3), -1);
    EXPECT_NE (warnings.GetText().find ("Unsupported number of input channels"), std::string::npos);
    EXPECT_EQ (api->AddStereoSource (0), 2);
    warnings.Clear();
    // More channels than the renderer handles are cut down, not refused: the source exists and has
    // its id, and the warning alone tells the caller.
    EXPECT_EQ (api->AddAmbisonicSource (25), 3);
    EXPECT_EQ (warnings.GetText(), "Number of ambisonic channels will be diminished to 16");
    warnings.Clear();
    // An unknown rendering mode is no ground for refusal either: 7 and -1 both give a source with
    // the next id.
    EXPECT_EQ (api->AddSoundObjectSource (7), 4);
    EXPECT_EQ (warnings.GetText(), "Unknown rendering mode");
    EXPECT_EQ (api->AddSoundObjectSource (-1), 5);
    EXPECT_EQ (api->AddAmbisonicSource (16), 6);
}

// Separates the two moments at which a setter can complain: in the call itself, where the
// arguments are checked, and in its queued task, where the source is looked up. An unknown source
// is thus noticed only at the next block, while a bad value is refused at once and queues nothing
// that warns.
TEST (SpatialAudioApiTasks, ChecksAndWarningsOfTheSetters)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    const auto id = api->AddSoundObjectSource (3);
    std::vector<float> out (2 * kFrames);

    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* atOnce;     // written by the call itself
        const char* atNextBlock; // written by its task
    };
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    const char* refusedValue = "Ignoring a non-finite value or a zero rotation";
    // The rows share one renderer and run in this order. The accepted rolloff 1 stands just before
    // the attenuation row, whose warning needs a distance model in force. Rolloff 2 takes 10 > 5
    // without a word, while the unknown value 7 goes through the same distance check as 0, and
    // equal distances pass.
    const std::vector<Case> cases {
        { "rolloff 0, 10 > 5", [&] { api->SetSourceDistanceRolloff (id, 0, 10, 5); },
          "max_distance must be larger than min_distance", "" },
        { "rolloff 7, 10 > 5", [&] { api->SetSourceDistanceRolloff (id, 7, 10, 5); },
          "max_distance must be larger than min_distance", "" },
        { "rolloff 2, 10 > 5", [&] { api->SetSourceDistanceRolloff (id, 2, 10, 5); }, "", "" },
        { "rolloff 1, 5 = 5", [&] { api->SetSourceDistanceRolloff (id, 1, 5, 5); }, "", "" },
        { "attenuation under a distance model", [&] { api->SetSourceDistanceAttenuation (id, 0.5f); }, "",
          "Implicit distance rolloff model is set. The value will be overwritten." },
        { "unknown source", [&] { api->SetSourceGain (99, 0.5f); }, "", "Source 99 not found" },
        { "NaN gain", [&] { api->SetMasterGain (nan); }, refusedValue, "" },
        { "infinite position", [&] { api->SetSourcePosition (id, 0, inf, 0); }, refusedValue, "" },
        { "zero rotation", [&] { api->SetListenerRotation (0, 0, 0, 0); }, refusedValue, "" },
        { "NaN in a room record", [&] {
             spatial::ReverbProperties reverb;
             // One NaN among the values of the record is enough to have it refused.
             reverb.rt60[4] = nan;
             api->SetReverbProperties (reverb);
         },
          refusedValue, "" },
    };

    for (const auto& c : cases)
    {
        WarningCapture warnings;
        c.call();
        EXPECT_EQ (warnings.GetText(), c.atOnce) << c.name;
        warnings.Clear();
        // Called to run the queued tasks; the result is of no interest, as no source has been fed.
        // The buffer must have the accepted size all the same, or the call would be refused.
        api->RenderInterleavedOutput (2, kFrames, out.data());
        EXPECT_EQ (warnings.GetText(), c.atNextBlock) << c.name;
    }
}

// A wall returns at most the whole wave, in phase or inverted: beyond ±1 it is taken as ±1. The room's shares (the
// reflection and reverb gains and each source's room-effects gain) send from none to all of what reaches the room:
// outside [0, 1] each is taken as the nearer end. Each clamp warns with the value's name.
TEST (SpatialAudioApiTasks, RoomValuesAreTakenAsSharesOfWhatReachesTheRoom)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    const auto id = api->AddSoundObjectSource (3);
    // Sets the six walls and the gain and leaves the other fields of the record at their defaults,
    // so a warning can come only from the values in the row.
    const auto reflections = [&] (std::array<float, 6> walls, float gain) {
        spatial::ReflectionProperties room;
        std::copy (walls.begin(), walls.end(), std::begin (room.wallCoefficients));
        room.gain = gain;
        api->SetReflectionProperties (room);
    };
    const auto reverb = [&] (float gain) {
        spatial::ReverbProperties properties;
        properties.gain = gain;
        api->SetReverbProperties (properties);
    };

    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* warning;
    };
    // Warnings are expected straight from the call, with no block rendered, so the clamping is
    // done in the setter. Captured texts follow one another without a separator, which makes the
    // order part of the check: in the first row the walls warn in index order for 3e38, -2 and
    // 1.0001, while 1, -1, 0.7 and the gain of 0.3 stay silent.
    const std::vector<Case> cases {
        { "walls beyond a whole wave", [&] { reflections ({ 3e38f, -2.0f, 1.0f, -1.0f, 0.7f, 1.0001f }, 0.3f); },
          "Wall coefficient 3e+38 clamped to 1Wall coefficient -2 clamped to -1Wall coefficient 1.0001 clamped to 1" },
        { "reflection gain 1000", [&] { reflections ({ 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f }, 1000.0f); },
          "Reflection gain 1000 clamped to 1" },
        { "reverb gain -5", [&] { reverb (-5.0f); }, "Reverb gain -5 clamped to 0" },
        { "room effects gain 2", [&] { api->SetSourceRoomEffectsGain (id, 2.0f); },
          "Room effects gain 2 clamped to 1" },
        { "negative shares", [&] {
             reflections ({ 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f }, -1.0f);
             api->SetSourceRoomEffectsGain (id, -0.25f);
         },
          "Reflection gain -1 clamped to 0Room effects gain -0.25 clamped to 0" },
        { "values within their ranges, the ends included", [&] {
             reflections ({ 1.0f, -1.0f, 0.0f, 0.5f, -0.5f, 0.7f }, 0.0f);
             reverb (1.0f);
             api->SetSourceRoomEffectsGain (id, 0.25f);
             reflections ({ 0.7f, 0.7f, 0.7f, 0.7f, 0.7f, 0.7f }, 1.0f);
             reverb (0.0f);
         },
          "" },
    };
    for (const auto& c : cases)
    {
        WarningCapture warnings;
        c.call();
        EXPECT_EQ (warnings.GetText(), c.warning) << c.name;
    }
}

// A refused gain must leave the former value in force, here the default of 1.0. If the NaN or the
// infinity got through, the samples would be NaN or infinite and could not equal 1.0.
TEST (SpatialAudioApiTasks, RefusedSettersChangeNothing)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    const auto id = api->AddStereoSource (2);
    api->SetMasterGain (std::numeric_limits<float>::quiet_NaN());
    api->SetSourceGain (id, std::numeric_limits<float>::infinity());

    const std::vector<float> ones (kFrames, 1.0f);
    const auto out = RenderStereo (*api, id, ones, ones);
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float s) { return s == 1.0f; }));
}

//==============================================================================================================
TEST (SpatialAudioApiInput, MapsChannelsOntoTheSource)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    const auto id = api->AddStereoSource (2);
    const auto mono = spatial::test::Sine (kFrames, 440.0, 0.5, kRate);

    // One channel fed to a stereo source is copied to both sides, at full level and not split
    // between them.
    api->SetSourceInterleavedInput (id, mono.data(), 1, kFrames);
    std::vector<float> out (2 * kFrames);
    ASSERT_TRUE (api->RenderInterleavedOutput (2, kFrames, out.data()));
    EXPECT_EQ (out, spatial::test::Interleave (mono, mono));

    // Four interleaved channels into a stereo source: channels 0 and 1 are kept.
    std::vector<float> four (4 * kFrames);
    // Channels 2 and 3 carry a constant 0.9 and -0.9, so mixing them in, or picking the wrong
    // pair, would break the exact comparison below.
    for (std::size_t i = 0; i < kFrames; ++i)
    {
        four[4 * i] = mono[i];
        four[4 * i + 1] = -mono[i];
        four[4 * i + 2] = 0.9f;
        four[4 * i + 3] = -0.9f;
    }
    api->SetSourceInterleavedInput (id, four.data(), 4, kFrames);
    ASSERT_TRUE (api->RenderInterleavedOutput (2, kFrames, out.data()));
    std::vector<float> inverted (kFrames);
    std::transform (mono.begin(), mono.end(), inverted.begin(), [] (float s) { return -s; });
    EXPECT_EQ (out, spatial::test::Interleave (mono, inverted));
}

TEST (SpatialAudioApiInput, TooFewChannelsAreRefusedWithoutReplayingThePreviousBlock)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    const auto stereo = api->AddStereoSource (2);
    const auto ambisonic = api->AddAmbisonicSource (4);
    const std::vector<float> ones (kFrames, 1.0f);
    std::vector<float> out (2 * kFrames);

    // This accepted block of ones is the one that could wrongly be heard again. The render uses it
    // up, so after the two refusals below a repeat would show as a true return and ones in the
    // buffer.
    api->SetSourceInterleavedInput (stereo, ones.data(), 1, kFrames);
    ASSERT_TRUE (api->RenderInterleavedOutput (2, kFrames, out.data()));

    WarningCapture warnings;
    // One channel is enough for a stereo source but not for an ambisonic one with four, whose
    // channels cannot be made up from a single one.
    api->SetSourceInterleavedInput (ambisonic, ones.data(), 1, kFrames);
    EXPECT_EQ (warnings.GetText(), "Number of input channels does not match the number of output channels");
    warnings.Clear();
    api->SetSourceInterleavedInput (stereo, ones.data(), 0, kFrames);
    EXPECT_EQ (warnings.GetText(), "Number of input channels does not match the number of output channels");

    // Neither source holds a new block: nothing is mixed, so the host's buffer is left alone.
    std::fill (out.begin(), out.end(), kSentinel);
    EXPECT_FALSE (api->RenderInterleavedOutput (2, kFrames, out.data()));
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float s) { return s == kSentinel; }));
}

TEST (SpatialAudioApiInput, RefusalsAndTheirWarnings)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    const auto id = api->AddStereoSource (2);
    const std::vector<float> block (2 * kFrames, 0.5f);
    const std::vector<std::int16_t> block16 (2 * kFrames, 1000);
    const float* missing[2] = { block.data(), nullptr };
    // A planar count is checked before the host's pointer array is read, and of the array only the source's
    // channels are read: it holds two pointers whatever the count.
    const float* planar[2] = { block.data(), block.data() + kFrames };
    const std::int16_t* planar16[2] = { block16.data(), block16.data() + kFrames };
    // Times 512 frames this is 2^68, which wraps to 0 in 64 bits.
    constexpr std::size_t kFarChannels = std::size_t { 1 } << 59;
    // Times 512 frames this is 2^49 and still fits. The count is larger than the array behind it,
    // but it does not overflow, so it is accepted and the source takes its two channels.
    constexpr std::size_t kManyChannels = std::size_t { 1 } << 40;
    // Times 512 frames this is 2^72 + 1024, which wraps to 1024, just what a correct stereo block
    // would give.
    constexpr std::size_t kHalfwayChannels = (std::size_t { 1 } << 63) + 2;
    constexpr std::size_t kMostChannels = std::numeric_limits<std::size_t>::max();

    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* warning;
    };
    // Only the planar rows can claim 2^40 channels and be accepted. In an interleaved buffer the
    // channel count is also the distance from one frame to the next, so the second frame would lie
    // far outside the block. The refusals print the count as it was passed, not a wrapped one, and
    // the unknown source gives two warnings in a row.
    const std::vector<Case> cases {
        { "null", [&] { api->SetSourceInterleavedInput (id, static_cast<const float*> (nullptr), 2, kFrames); },
          "Ignoring nullptr buffer" },
        { "null channel", [&] { api->SetSourcePlanarInput (id, missing, 2, kFrames); }, "Ignoring nullptr buffer" },
        { "frames", [&] { api->SetSourceInterleavedInput (id, block.data(), 2, kFrames - 1); },
          "Number of frames must match the frames per buffer specified during construction - ignoring buffer" },
        { "unknown source", [&] { api->SetSourceInterleavedInput (42, block.data(), 2, kFrames); },
          "Source node 42 not foundSource audio buffer not found" },
        { "wrapping channels, float",
          [&] { api->SetSourceInterleavedInput (id, block.data(), kWrappingChannels, kFrames); },
          "Ignoring a buffer of 36028797018963970 channels" },
        { "wrapping channels, int16",
          [&] { api->SetSourceInterleavedInput (id, block16.data(), kWrappingChannels, kFrames); },
          "Ignoring a buffer of 36028797018963970 channels" },
        { "planar 2^40 channels, the source's two read, float",
          [&] { api->SetSourcePlanarInput (id, planar, kManyChannels, kFrames); }, "" },
        { "planar 2^40 channels, the source's two read, int16",
          [&] { api->SetSourcePlanarInput (id, planar16, kManyChannels, kFrames); }, "" },
        { "planar 2^59 channels, float", [&] { api->SetSourcePlanarInput (id, planar, kFarChannels, kFrames); },
          "Ignoring a buffer of 576460752303423488 channels" },
        { "planar 2^63 + 2 channels, float", [&] { api->SetSourcePlanarInput (id, planar, kHalfwayChannels, kFrames); },
          "Ignoring a buffer of 9223372036854775810 channels" },
        { "planar 2^63 + 2 channels, int16",
          [&] { api->SetSourcePlanarInput (id, planar16, kHalfwayChannels, kFrames); },
          "Ignoring a buffer of 9223372036854775810 channels" },
        { "planar SIZE_MAX channels, float", [&] { api->SetSourcePlanarInput (id, planar, kMostChannels, kFrames); },
          "Ignoring a buffer of 18446744073709551615 channels" },
        { "planar SIZE_MAX channels, int16",
          [&] { api->SetSourcePlanarInput (id, planar16, kMostChannels, kFrames); },
          "Ignoring a buffer of 18446744073709551615 channels" },
    };
    for (const auto& c : cases)
    {
        WarningCapture warnings;
        c.call();
        EXPECT_EQ (warnings.GetText(), c.warning) << c.name;
    }
}

TEST (SpatialAudioApiInput, NonFiniteSamplesArriveAsSilence)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    const auto id = api->AddStereoSource (2);
    std::vector<float> left (kFrames, 0.5f), right (kFrames, -0.5f);
    left[3] = std::numeric_limits<float>::quiet_NaN();
    right[4] = std::numeric_limits<float>::infinity();

    const auto out = RenderStereo (*api, id, left, right);
    // Interleaving puts left[3] at 2 x 3 = 6 and right[4] at 2 x 4 + 1 = 9. Index 8 is left[4],
    // the neighbour of the infinity, and must keep its 0.5: the bad sample alone is silenced, not
    // its frame or its block.
    EXPECT_EQ (out[6], 0.0f);
    EXPECT_EQ (out[9], 0.0f);
    EXPECT_EQ (out[8], 0.5f);
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float s) { return std::isfinite (s); }));
}

// The add is still in the queue when the block is fed. Unless the feed carried it out first, the
// id would be unknown and the block lost, as with source 42 in the refusals above.
TEST (SpatialAudioApiInput, FeedingInTheBlockOfTheAddWorks)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    const auto id = api->AddStereoSource (1);
    const std::vector<float> ones (kFrames, 1.0f);
    const auto out = RenderStereo (*api, id, ones, ones);
    EXPECT_EQ (out.front(), 1.0f);
}

//==============================================================================================================
/** Records, at every write to the renderer's warning stream, whether the writing thread flushes denormals. */
class FlushStateProbe : public std::streambuf
{
public:
    // Takes over the capture and keeps the one it replaced, which the destructor puts back. Probes
    // and captures therefore have to end in the reverse order of their creation.
    FlushStateProbe() : previous (spatial::NullLogSink::SetCapture (&stream)) {}
    ~FlushStateProbe() override { spatial::NullLogSink::SetCapture (previous); }

    // Hands over the record and leaves an empty one behind, so writes that come later are not
    // mixed into the states already taken.
    std::vector<bool> TakeStates() { return std::exchange (states, {}); }

protected:
    // No put area is ever set, so single characters arrive here and strings in xsputn. Nothing is
    // stored but the flag of the writing thread at that moment. One warning may come in several
    // pieces, so the number of entries has no meaning, only their values.
    int overflow (int c) override
    {
        states.push_back (spatial::ScopedFlushToZero::IsActive());
        return c;
    }
    // Reports all characters as written; a smaller number would put the stream into an error state
    // and end the recording.
    std::streamsize xsputn (const char*, std::streamsize n) override
    {
        states.push_back (spatial::ScopedFlushToZero::IsActive());
        return n;
    }

private:
    std::vector<bool> states;
    // Must be declared before previous: members are initialised in this order, and the initialiser
    // of previous hands out the address of this stream, which has to be constructed by then.
    std::ostream stream { this };
    std::ostream* previous;
};

// Denormals arise in every decaying recursion of the graph and the output chain; a game's audio thread does not
// flush them, so every call that renders or feeds does. A task that warns is the probe inside the call.
TEST (SpatialAudioApiRendering, EveryRenderAndInputCallFlushesDenormalsAndRestoresTheThread)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    const auto object = api->AddSoundObjectSource (3);
    std::vector<float> floats (2 * kFrames, 0.25f);
    std::vector<std::int16_t> shorts (2 * kFrames, 100);
    float* floatChannels[2] = { floats.data(), floats.data() + kFrames };
    std::int16_t* shortChannels[2] = { shorts.data(), shorts.data() + kFrames };
    const float* constFloats[2] = { floats.data(), floats.data() + kFrames };
    const std::int16_t* constShorts[2] = { shorts.data(), shorts.data() + kFrames };

    const std::vector<std::pair<const char*, std::function<void()>>> calls {
        { "interleaved int16 output", [&] { api->RenderInterleavedOutput (2, kFrames, shorts.data()); } },
        { "interleaved float output", [&] { api->RenderInterleavedOutput (2, kFrames, floats.data()); } },
        { "planar int16 output", [&] { api->RenderPlanarOutput (2, kFrames, shortChannels); } },
        { "planar float output", [&] { api->RenderPlanarOutput (2, kFrames, floatChannels); } },
        { "interleaved int16 input", [&] { api->SetSourceInterleavedInput (object, shorts.data(), 1, kFrames); } },
        { "interleaved float input", [&] { api->SetSourceInterleavedInput (object, floats.data(), 1, kFrames); } },
        { "planar int16 input", [&] { api->SetSourcePlanarInput (object, constShorts, 1, kFrames); } },
        { "planar float input", [&] { api->SetSourcePlanarInput (object, constFloats, 1, kFrames); } },
        { "a block for the surround front end", [&] { spatial::test::Impl (*api).RenderNextBlock(); } },
    };
    // If flushing were already on in the test's thread, the check that it is off again after each
    // call could not tell restoring from leaving it alone.
    ASSERT_FALSE (spatial::ScopedFlushToZero::IsActive());
    for (const auto& [name, call] : calls)
    {
        FlushStateProbe probe;
        // Queued anew for each row, as the previous call has run the last one. The setter itself
        // writes nothing, so what the probe records comes from inside the call under test.
        api->SetSourceDistanceAttenuation (object, 0.5f); // its task warns under the default distance model
        call();
        const auto states = probe.TakeStates();
        // An empty record would satisfy all_of below without anything having been observed.
        ASSERT_FALSE (states.empty()) << name;
        EXPECT_TRUE (std::all_of (states.begin(), states.end(), [] (bool active) { return active; })) << name;
        EXPECT_FALSE (spatial::ScopedFlushToZero::IsActive()) << name << ": the host's own state comes back";
    }
}

// The probe above runs inside the graph pass. The output chain runs after it, outside that pass: a signal far
// below full scale, filtered by both equalisers and the limiter, leaves results below the smallest normal float
// there, which the host would receive as denormals unless the output call flushes them too.
TEST (SpatialAudioApiRendering, TheOutputChainHandsTheHostNoDenormals)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    auto& impl = spatial::test::Impl (*api);
    const auto id = api->AddStereoSource (2);
    impl.SetPersonalHrtfEnabled (true);
    // Both equalisers must really be on: with either refused, the rest could pass without the
    // filtering that produces the tiny results.
    ASSERT_TRUE (impl.EnableHpeq (57));
    ASSERT_TRUE (impl.EnablePresetEq (2));

    // The fixed seed gives the same generator sequence on each run, so a failure can be repeated.
    std::mt19937 random (5);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> left (kFrames), right (kFrames), interleaved (2 * kFrames), planar (2 * kFrames);
    float* planarChannels[2] = { planar.data(), planar.data() + kFrames };
    // Counts non-zero values below the smallest normal float; zeros are not counted, so samples
    // flushed to zero pass.
    const auto denormals = [] (const std::vector<float>& out) {
        return std::count_if (out.begin(), out.end(), [] (float s) { return std::fpclassify (s) == FP_SUBNORMAL; });
    };

    std::ptrdiff_t nonZero = 0;
    for (int block = 0; block < 32; ++block)
    {
        // A thousand times the smallest normal float: the mix itself stays normal.
        for (std::size_t i = 0; i < kFrames; ++i)
        {
            left[i] = 1000.0f * FLT_MIN * noise (random);
            right[i] = 1000.0f * FLT_MIN * noise (random);
        }
        const float* channels[2] = { left.data(), right.data() };
        api->SetSourcePlanarInput (id, channels, 2, kFrames);
        ASSERT_TRUE (api->RenderInterleavedOutput (2, kFrames, interleaved.data()));
        // Fed a second time because the interleaved render used the block up. The two output paths
        // take turns on one renderer, so both are checked while the filters carry their state on
        // from block to block.
        api->SetSourcePlanarInput (id, channels, 2, kFrames);
        ASSERT_TRUE (api->RenderPlanarOutput (2, kFrames, planarChannels));
        EXPECT_EQ (denormals (interleaved), 0) << "interleaved float output, block " << block;
        EXPECT_EQ (denormals (planar), 0) << "planar float output, block " << block;
        // A silent output has no denormals either, so the count makes sure that some signal came
        // through.
        nonZero += std::count_if (interleaved.begin(), interleaved.end(), [] (float s) { return s != 0.0f; });
    }
    EXPECT_GT (nonZero, 0) << "the signal reached the host";
}

// Unclamped, the two sources alone would sum to 6e38, beyond the largest float of about 3.4e38,
// and the mix would be infinite.
TEST (SpatialAudioApiRendering, TheLargestGainsOfTwoSourcesDoNotOverflowTheMix)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    const auto a = api->AddStereoSource (2);
    const auto b = api->AddStereoSource (2);
    WarningCapture warnings;
    api->SetSourceGain (a, 3e38f);
    api->SetSourceGain (b, 3e38f);
    api->SetMasterGain (-3e38f);
    EXPECT_EQ (warnings.GetText(), "Gain 3e+38 clamped to 1000Gain 3e+38 clamped to 1000Gain -3e+38 clamped to -1000");

    const std::vector<float> ones (kFrames, 1.0f);
    const float* channels[2] = { ones.data(), ones.data() };
    api->SetSourcePlanarInput (a, channels, 2, kFrames);
    api->SetSourcePlanarInput (b, channels, 2, kFrames);
    std::vector<float> out (2 * kFrames);
    ASSERT_TRUE (api->RenderInterleavedOutput (2, kFrames, out.data()));
    // Each source gives 1 x 1000, the sum is 2000, and the master gain of -1000 turns it into
    // -2,000,000, which a float holds exactly. The clamp keeps the sign of the gain, and a float
    // host receives the value without limiting.
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float s) { return s == -2.0e6f; }));
}

/** Two blocks of a first-order field and a sound object heard with the listener turned by `rotation` (x, y, z,
    w), each alone in a renderer of its own. */
std::pair<std::vector<float>, std::vector<float>> HearTurned (const std::array<float, 4>& rotation, float scale)
{
    const auto [x, y, z, w] = rotation;
    const auto noise = spatial::test::Sine (4 * kFrames, 1700.0, 0.3, kRate);
    const auto render = [&] (bool field) {
        const auto api = MakeRenderer (2, kFrames, kRate);
        const auto id = field ? api->AddAmbisonicSource (4) : api->AddSoundObjectSource (3);
        // Multiplying all four parts by the same factor changes the length of the quaternion but
        // not the rotation it stands for.
        api->SetListenerRotation (scale * x, scale * y, scale * z, scale * w);
        // The field also gets a rotation of its own, an identity of length `scale`, so the
        // source's quaternion is tested along with the listener's. The object has no such call and
        // is placed at a distance of 2 instead.
        if (field)
            api->SetSourceRotation (id, 0.0f, 0.0f, 0.0f, scale);
        else
            api->SetSourcePosition (id, -1.0f, 0.0f, -1.7320508f); // 30 degrees to the left
        std::vector<float> out (2 * kFrames), heard;
        for (int block = 0; block < 2; ++block)
        {
            std::vector<float> input (4 * kFrames);
            for (std::size_t i = 0; i < kFrames; ++i)
            {
                input[4 * i] = noise[block * kFrames + i];            // W
                input[4 * i + 1] = 0.7f * noise[block * kFrames + i]; // Y: from the left
            }
            api->SetSourceInterleavedInput (id, input.data(), field ? 4 : 1, kFrames);
            EXPECT_TRUE (api->RenderInterleavedOutput (2, kFrames, out.data()));
            heard.insert (heard.end(), out.begin(), out.end());
        }
        return heard;
    };
    return { render (true), render (false) };
}

// A quaternion of length 1.2 names the same rotation as its unit quaternion, for objects and fields alike.
TEST (SpatialAudioApiRendering, ALongerQuaternionTurnsObjectsAndFieldsAsItsUnitOne)
{
    // A quaternion holds the sine and cosine of half the angle: sin 15° = 0.2588 and cos 15° =
    // 0.9659. At length 1.2, turning a vector as q v q* without normalising would stretch it by
    // 1.2 x 1.2 = 1.44, far outside the tolerance below.
    const std::array<float, 4> turn { 0.0f, 0.25881904f, 0.0f, 0.96592583f }; // 30 degrees about the vertical
    const auto [unitField, unitObject] = HearTurned (turn, 1.0f);
    const auto [longField, longObject] = HearTurned (turn, 1.2f);
    const auto maxDifference = [] (const std::vector<float>& a, const std::vector<float>& b) {
        float d = 0.0f;
        for (std::size_t i = 0; i < a.size(); ++i)
            d = std::max (d, std::abs (a[i] - b[i]));
        return d;
    };
    const auto peak = [] (const std::vector<float>& a) {
        // Picks the element by magnitude and then drops its sign, so a negative peak counts as
        // much as a positive one.
        return std::abs (*std::max_element (a.begin(), a.end(), [] (float p, float q) { return std::abs (p) < std::abs (q); }));
    };
    // Makes sure that there is a signal to compare, since the bounds below are relative to the
    // peak. They allow for rounding, as normalising the longer quaternion need not give back the
    // very same floats.
    ASSERT_GT (peak (unitObject), 0.01f);
    ASSERT_GT (peak (unitField), 0.01f);
    EXPECT_LT (maxDifference (unitObject, longObject), 1e-5f * peak (unitObject)) << "object";
    EXPECT_LT (maxDifference (unitField, longField), 1e-5f * peak (unitField)) << "field";
}

// Work the queue cannot take is never reported as done: an add says -1, a setter warns.
TEST (SpatialAudioApiTasks, AFullQueueRefusesAnAddAndWarnsForASetter)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    const auto capacity = spatial::SpatialAudioApiImpl::kTaskQueueCapacity;
    // No block is rendered in between, so these tasks fill the queue to its last place. A gain of
    // 1.0 is the default and leaves the sound as it was once they run.
    for (std::size_t i = 0; i < capacity; ++i)
        api->SetMasterGain (1.0f);

    WarningCapture warnings;
    EXPECT_EQ (api->AddSoundObjectSource (3), -1);
    EXPECT_EQ (api->AddStereoSource (2), -1);
    EXPECT_EQ (api->AddAmbisonicSource (4), -1);
    EXPECT_EQ (warnings.GetText(), "Queue capacity reached - dropping taskQueue capacity reached - dropping task"
                                   "Queue capacity reached - dropping task");
    warnings.Clear();
    api->SetMasterGain (0.5f);
    EXPECT_EQ (warnings.GetText(), "Queue capacity reached - dropping task");

    std::vector<float> out (2 * kFrames);
    // Empties the queue: the size is accepted, so the waiting tasks run, and false follows because
    // the graph has no source. The refused adds must not have left one behind either.
    EXPECT_FALSE (api->RenderInterleavedOutput (2, kFrames, out.data())) << "nothing was added";
    EXPECT_EQ (spatial::test::Impl (*api).GetGraphManager().GetSourceCount(), 0u);

    const auto id = api->AddStereoSource (2);
    ASSERT_GE (id, 0);
    const std::vector<float> ones (kFrames, 1.0f);
    const auto heard = RenderStereo (*api, id, ones, ones);
    // Exactly 1.0 also shows that the refused gain of 0.5 was dropped for good and not kept for
    // later.
    EXPECT_TRUE (std::all_of (heard.begin(), heard.end(), [] (float s) { return s == 1.0f; }));
}

// An id always names a source that will exist: beyond the graph's 512 sources an add is refused when it is made,
// not dropped later on the audio thread; a removal makes room once the block that carries it out has run.
TEST (SpatialAudioApiTasks, AnAddBeyondTheSourceLimitIsRefusedAtOnce)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    std::vector<int> ids;
    // The adds are all made without a render, so the queue must have room for 512 tasks; the
    // assertion below would show it if it had not.
    for (int i = 0; i < 512; ++i)
        ids.push_back (api->AddStereoSource (2));
    ASSERT_TRUE (std::all_of (ids.begin(), ids.end(), [] (int id) { return id >= 0; }));

    WarningCapture warnings;
    EXPECT_EQ (api->AddSoundObjectSource (3), -1);
    EXPECT_EQ (warnings.GetText(), "Source limit of 512 reached - refusing a new source");
    api->RemoveSource (ids.front());
    EXPECT_EQ (api->AddAmbisonicSource (4), -1) << "the removal has not run yet";

    std::vector<float> out (2 * kFrames);
    // Runs the queued removal; before this call the source still counted against the limit, so the
    // add above was refused.
    api->RenderInterleavedOutput (2, kFrames, out.data());
    const auto late = api->AddStereoSource (2);
    ASSERT_GE (late, 0);
    const std::vector<float> ones (kFrames, 1.0f);
    const auto heard = RenderStereo (*api, late, ones, ones);
    EXPECT_TRUE (std::all_of (heard.begin(), heard.end(), [] (float s) { return s == 1.0f; }));
    // 512 adds less one removal plus the late one is 512 again: the two refused adds have left no
    // trace in the graph.
    EXPECT_EQ (spatial::test::Impl (*api).GetGraphManager().GetSourceCount(), 512u);
}
} // namespace
