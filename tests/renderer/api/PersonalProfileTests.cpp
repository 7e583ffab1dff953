// Personal filter sets in the renderer: SetKavrelHRTF, the personal-HRTF switch and the profile callbacks, with
// the SOFA files of tests/renderer/personal and Debian's KEMAR file.
#include "PersonalProfileSupport.h"

#include "KavrelSpatial.h"
#include "library/status/SharedAudioStatus.h"
#include "renderer/api/ProfileCallbacks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>


// libmysofa leaks the attributes it had read when it gives up on a malformed file (short_ir.sofa): its leak, which
// this code cannot free, so the leak checker leaves that library alone.
extern "C" __attribute__ ((visibility ("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libmysofa.so\n";
}

namespace
{
using namespace spatial;
using namespace spatial::test;

[[maybe_unused]] auto* const statusBlock = ::testing::AddGlobalTestEnvironment (new PrivateStatusBlock());

constexpr std::size_t kFrames = 256;
constexpr int kRate = 48000;

TEST (PersonalHrtfSwitch, ANewRendererClearsAFlagLeftOnAndAGoingOneClearsItsOwn)
{
    // The library hands the personal HRTF over only while the flag reads off.
    tessary::library::setTessaryEnable (true);
    auto api = MakeRenderer (2, kFrames, kRate);
    EXPECT_FALSE (getTessaryEnable());

    ASSERT_TRUE (Impl (*api).SetKavrelHRTF (TestSofa ("analytic_48k.sofa").c_str()));
    ASSERT_TRUE (api->EnablePersonalHrtf (true, 0));
    EXPECT_TRUE (getTessaryEnable());
    api.reset();
    EXPECT_FALSE (getTessaryEnable());
}

TEST (PersonalHrtfSwitch, NothingToSwitchToBeforeAProfileIsLoaded)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    EXPECT_FALSE (api->EnablePersonalHrtf (true, 0));
    EXPECT_EQ (ActiveSets (*api), BuiltInSets (*api));
    EXPECT_FALSE (getTessaryEnable());
    EXPECT_FALSE (Impl (*api).IsPersonalHrtfEnabled());
}

TEST (PersonalHrtfSwitch, ALoadedProfileWaitsForTheSwitchAndVariantsFindNothing)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    auto& impl = Impl (*api);
    ASSERT_TRUE (impl.SetKavrelHRTF (TestSofa ("analytic_48k.sofa").c_str()));

    const auto personal = PersonalSets (*api);
    for (const auto* set : personal)
        EXPECT_NE (set, nullptr);
    EXPECT_EQ (ActiveSets (*api), BuiltInSets (*api)) << "loading never switches the personal HRTF on";
    EXPECT_FALSE (impl.IsPersonalHrtfEnabled());

    EXPECT_TRUE (api->EnablePersonalHrtf (true, 0));
    EXPECT_EQ (ActiveSets (*api), personal);
    EXPECT_TRUE (impl.IsPersonalHrtfEnabled());
    EXPECT_TRUE (getTessaryEnable());

    for (const int variant : { 4, 7, 10 })
    {
        EXPECT_FALSE (api->EnablePersonalHrtf (true, variant)) << variant;
        EXPECT_EQ (ActiveSets (*api), BuiltInSets (*api)) << variant;
        EXPECT_FALSE (getTessaryEnable());
        EXPECT_TRUE (api->EnablePersonalHrtf (true, 0));
    }
    EXPECT_TRUE (api->EnablePersonalHrtf (true, 3)) << "any other variant names the personal set";

    EXPECT_FALSE (api->EnablePersonalHrtf (false, 0));
    EXPECT_EQ (ActiveSets (*api), BuiltInSets (*api));
    EXPECT_FALSE (impl.IsPersonalHrtfEnabled());
    EXPECT_FALSE (getTessaryEnable());
}

/** Every output sample finite, and the source heard. */
void ExpectFiniteAndHeard (SpatialAudioApi& api, const std::string& name)
{
    const auto ears = RenderFromDirection (api, 45.0, kFrames, 8);
    const auto finite = [] (const std::vector<double>& x) {
        return std::all_of (x.begin(), x.end(), [] (double v) { return std::isfinite (v); });
    };
    EXPECT_TRUE (finite (ears.left) && finite (ears.right)) << name;
    EXPECT_GT (Energy (ears.left), 0.0) << name;
}

TEST (SetKavrelHRTF, ARefusedFileChangesNothingAndThePreviousSetsGoOnRendering)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    auto& impl = Impl (*api);
    ASSERT_TRUE (impl.SetKavrelHRTF (TestSofa ("analytic_48k.sofa").c_str()));
    ASSERT_TRUE (api->EnablePersonalHrtf (true, 0));
    const auto good = PersonalSets (*api);

    // The KEMAR file has none of the decoder directions; the 26-direction file lacks order 2's, so orders 1
    // and 3 must not be replaced either. The others cannot be read or built from, or hold what no head gives:
    // responses too short or too long at the renderer's rate, rates it does not take, non-finite or huge values.
    const char* const refused[] { "analytic_26.sofa", "one_receiver.sofa", "rate_zero.sofa", "rate_nan.sofa",
                                  "delay_nan.sofa", "delay_huge.sofa", "too_long.sofa", "short_ir.sofa",
                                  "not_sofa.sofa", "missing.sofa", "hostile_1_sample.sofa", "hostile_2_samples.sofa",
                                  "hostile_ir_on_mrc.sofa", "hostile_rate_1e9.sofa", "hostile_rate_1hz.sofa",
                                  "hostile_rate_2_5hz.sofa", "hostile_rate_1k_2048_samples.sofa",
                                  "hostile_one_nan.sofa", "hostile_all_nan.sofa", "hostile_partial_inf.sofa",
                                  "hostile_3e38.sofa", "hostile_1e300.sofa" };
    std::vector<std::string> paths { kKemarSofa };
    for (const auto* name : refused)
        paths.push_back (TestSofa (name));

    for (const auto& path : paths)
    {
        EXPECT_FALSE (impl.SetKavrelHRTF (path.c_str())) << path;
        EXPECT_FALSE (loadHRTFCallback (path.c_str(), impl.BeginProfileLoad().GetUserValue())) << path;
        EXPECT_EQ (PersonalSets (*api), good) << path;
        EXPECT_EQ (ActiveSets (*api), good) << path;
        EXPECT_TRUE (impl.IsPersonalHrtfEnabled()) << path;
        EXPECT_TRUE (getTessaryEnable()) << path;
        ExpectFiniteAndHeard (*api, path);
    }

    // Off, a refused file leaves it off; no path at all is refused the same way.
    ASSERT_FALSE (api->EnablePersonalHrtf (false, 0));
    EXPECT_FALSE (impl.SetKavrelHRTF (TestSofa ("hostile_one_nan.sofa").c_str()));
    EXPECT_FALSE (impl.SetKavrelHRTF (nullptr));
    EXPECT_FALSE (impl.SetKavrelHRTF (""));
    EXPECT_EQ (PersonalSets (*api), good);
    EXPECT_EQ (ActiveSets (*api), BuiltInSets (*api));
    EXPECT_FALSE (impl.IsPersonalHrtfEnabled());
}

TEST (SetKavrelHRTF, ReloadingWhileOnComesBackOnWithTheNewSets)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    auto& impl = Impl (*api);
    ASSERT_TRUE (impl.SetKavrelHRTF (TestSofa ("analytic_48k.sofa").c_str()));
    ASSERT_TRUE (api->EnablePersonalHrtf (true, 0));
    const auto first = PersonalSets (*api);

    ASSERT_TRUE (impl.SetKavrelHRTF (TestSofa ("analytic_delays.sofa").c_str()));
    const auto second = PersonalSets (*api);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NE (second[i], first[i]);
    EXPECT_EQ (ActiveSets (*api), second);
    EXPECT_TRUE (impl.IsPersonalHrtfEnabled());
    EXPECT_TRUE (getTessaryEnable());
}

TEST (SetKavrelHRTF, IncompleteRendererRefusesEverything)
{
    const auto api = MakeRenderer (2, 16, kRate);
    EXPECT_FALSE (Impl (*api).SetKavrelHRTF (TestSofa ("analytic_48k.sofa").c_str()));
    EXPECT_FALSE (api->EnablePersonalHrtf (true, 0));
    EXPECT_FALSE (loadHRTFCallback (TestSofa ("analytic_48k.sofa").c_str(), Impl (*api).BeginProfileLoad().GetUserValue()));
}

//==============================================================================================================
TEST (PersonalHrtfRendering, AnalyticHeadGivesItsCuesMirroredOnBothSides)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    ASSERT_TRUE (Impl (*api).SetKavrelHRTF (TestSofa ("analytic_48k.sofa").c_str()));
    ASSERT_TRUE (api->EnablePersonalHrtf (true, 0));

    const auto left = RenderFromDirection (*api, 90.0, kFrames);
    const auto right = RenderFromDirection (*api, -90.0, kFrames);

    // The head's far ear lags by Woodworth's 0.0875 m / 343 m/s x (pi/2 + 1) = 31.5 samples at 48 kHz and is
    // 12 dB down; virtual loudspeakers spread a plane wave over their neighbours, whose delays are shorter.
    EXPECT_NEAR (TimeDifference (left), 31.5, 0.2 * 31.5 + 1.0);
    // The whole renderer mixes more than the decoder's output (the sound object's panned near-field share), so
    // its level difference is held to a looser bound than the decoder's own.
    EXPECT_GT (LevelDifferenceDb (left), 6.0);
    EXPECT_NEAR (TimeDifference (right), -TimeDifference (left), 1.0);
    EXPECT_NEAR (LevelDifferenceDb (right), -LevelDifferenceDb (left), 0.5);
}

TEST (PersonalHrtfRendering, ResponsesAreBroughtToTheRenderersOwnRate)
{
    // At 96 kHz the same head must lag by twice as many samples as at 48 kHz: built for 48 kHz instead, every
    // cue would play an octave high and the lag would stay at 48 kHz's count.
    int lags[2] {};
    const int rates[2] { 48000, 96000 };
    for (int i = 0; i < 2; ++i)
    {
        const auto api = MakeRenderer (2, kFrames, rates[i]);
        ASSERT_TRUE (Impl (*api).SetKavrelHRTF (TestSofa ("analytic_44k.sofa").c_str()));
        ASSERT_TRUE (api->EnablePersonalHrtf (true, 0));
        lags[i] = TimeDifference (RenderFromDirection (*api, 90.0, kFrames));
    }
    EXPECT_NEAR (lags[1], 2.0 * lags[0], 4.0);
    EXPECT_GT (lags[0], 20);
}

TEST (PersonalHrtfRendering, ASetAdoptedAgainStartsWithoutTheTailOfItsLastUse)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    auto& impl = Impl (*api);
    ASSERT_TRUE (impl.SetKavrelHRTF (TestSofa ("analytic_48k.sofa").c_str()));
    const auto field = api->AddAmbisonicSource (16);

    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-0.2f, 0.2f);
    std::vector<float> loud (16 * kFrames), silence (16 * kFrames, 0.0f), out (2 * kFrames);

    const auto tailAfterSwitching = [&] (bool toggle) {
        EXPECT_TRUE (api->EnablePersonalHrtf (true, 0));
        for (int b = 0; b < 6; ++b)
        {
            for (auto& s : loud)
                s = noise (random);
            api->SetSourceInterleavedInput (field, loud.data(), 16, kFrames);
            api->RenderInterleavedOutput (2, kFrames, out.data());
        }
        if (toggle)
        {
            api->EnablePersonalHrtf (false, 0);
            api->EnablePersonalHrtf (true, 0);
        }
        impl.SetPersonalHrtfEnabled (false); // the decoders alone, without the limiter's look-ahead
        api->SetSourceInterleavedInput (field, silence.data(), 16, kFrames);
        api->RenderInterleavedOutput (2, kFrames, out.data());
        return *std::max_element (out.begin(), out.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
    };

    EXPECT_NE (tailAfterSwitching (false), 0.0f) << "the set rings on while it stays in use";
    EXPECT_EQ (tailAfterSwitching (true), 0.0f);
}

/** A renderer on the analytic head with the personal HRTF and both EQs on, a third-order field and a sound
    object, and a block of noise for each. */
struct WholeChain
{
    std::unique_ptr<SpatialAudioApi> api = MakeRenderer (2, kFrames, kRate);
    int field = -1;
    int object = -1;
    std::mt19937 random { 11 };

    WholeChain()
    {
        auto& impl = Impl (*api);
        EXPECT_TRUE (impl.SetKavrelHRTF (TestSofa ("analytic_48k.sofa").c_str()));
        EXPECT_TRUE (impl.EnableHpeq (80));
        EXPECT_TRUE (impl.EnablePresetEq (2));
        EXPECT_TRUE (api->EnablePersonalHrtf (true, 0));
        field = api->AddAmbisonicSource (16);
        object = api->AddSoundObjectSource (3);
        api->SetSourcePosition (object, 1.0f, 0.0f, -1.0f);
    }

    /** One block: the field and the object play `level` times noise; false when nothing was rendered. */
    bool Play (float level, std::vector<float>& out)
    {
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        std::vector<float> fieldBlock (16 * kFrames), objectBlock (kFrames);
        for (auto& s : fieldBlock)
            s = level * noise (random);
        for (auto& s : objectBlock)
            s = level * noise (random);
        api->SetSourceInterleavedInput (field, fieldBlock.data(), 16, kFrames);
        api->SetSourceInterleavedInput (object, objectBlock.data(), 1, kFrames);
        return api->RenderInterleavedOutput (2, kFrames, out.data());
    }
};

bool AllFinite (const std::vector<float>& samples)
{
    return std::all_of (samples.begin(), samples.end(), [] (float s) { return std::isfinite (s); });
}

// Infinities, NaN and the largest gains pass through the graph into the EQs and the limiter; the block after
// them is finite and carries the sound again.
TEST (PersonalHrtfRendering, ABlockOfInfinityNaNAndHugeGainsLeavesTheChainWithinOneBlock)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::pair<const char*, std::function<void (WholeChain&, std::vector<float>&)>>> spoilers {
        { "+inf and NaN samples", [&] (WholeChain& c, std::vector<float>& out) {
             std::vector<float> block (16 * kFrames, inf);
             for (std::size_t i = 0; i < block.size(); i += 3)
                 block[i] = nan;
             c.api->SetSourceInterleavedInput (c.field, block.data(), 16, kFrames);
             c.api->SetSourceInterleavedInput (c.object, block.data(), 1, kFrames);
             c.api->RenderInterleavedOutput (2, kFrames, out.data());
         } },
        { "3e38 samples at gain 3e38", [&] (WholeChain& c, std::vector<float>& out) {
             c.api->SetMasterGain (3e38f);
             c.api->SetSourceGain (c.field, 3e38f);
             c.api->SetSourceGain (c.object, 3e38f);
             c.Play (3e38f, out);
             c.api->SetMasterGain (1.0f);
             c.api->SetSourceGain (c.field, 1.0f);
             c.api->SetSourceGain (c.object, 1.0f);
         } },
    };
    for (const auto& [name, spoil] : spoilers)
    {
        WholeChain chain;
        std::vector<float> out (2 * kFrames);
        for (int b = 0; b < 3; ++b)
            chain.Play (0.1f, out);
        spoil (chain, out);

        ASSERT_TRUE (chain.Play (0.1f, out)) << name;
        EXPECT_TRUE (AllFinite (out)) << name << ": the first block after";
        for (int b = 0; b < 8; ++b)
        {
            chain.Play (0.1f, out);
            ASSERT_TRUE (AllFinite (out)) << name << ", block " << b;
        }
        const float peak = std::abs (*std::max_element (out.begin(), out.end(),
                                                        [] (float a, float b) { return std::abs (a) < std::abs (b); }));
        EXPECT_GT (peak, 0.01f) << name << ": heard again, not silenced";
    }
}

// The EQ and limiter hold the tail of the last block they ran on; after the personal HRTF went off and came back
// on, none of it may play: the first silent block is silent.
TEST (PersonalHrtfRendering, SwitchingThePersonalHrtfBackOnPlaysNoTailOfTheChain)
{
    for (const bool blockWhileOff : { false, true })
    {
        WholeChain chain;
        std::vector<float> out (2 * kFrames);
        for (int b = 0; b < 4; ++b)
            chain.Play (0.5f, out);
        chain.api->EnablePersonalHrtf (false, 0);
        if (blockWhileOff)
            chain.Play (0.5f, out);
        ASSERT_TRUE (chain.api->EnablePersonalHrtf (true, 0));

        ASSERT_TRUE (chain.Play (0.0f, out));
        EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float s) { return s == 0.0f; }))
            << (blockWhileOff ? "after a block without the chain" : "switched between two blocks");
    }
}

//==============================================================================================================
TEST (ProfileCallbacks, RefuseUsersThatNameNoLiveRenderer)
{
    const auto path = TestSofa ("analytic_48k.sofa");
    EXPECT_FALSE (loadHRTFCallback (path.c_str(), nullptr));
    EXPECT_FALSE (loadHPEQCallback (5, nullptr));
    EXPECT_FALSE (loadPresetEqCallback (1, nullptr));

    // The load outlives its renderer, as one that is still in the profile library's hands does.
    std::optional<ProfileLoaderLink::Load> load;
    void* user = nullptr;
    {
        const auto api = MakeRenderer (2, kFrames, kRate);
        load.emplace (Impl (*api).BeginProfileLoad());
        user = load->GetUserValue();
        EXPECT_TRUE (loadHRTFCallback (path.c_str(), user));
        EXPECT_TRUE (loadHPEQCallback (57, user));
        EXPECT_TRUE (loadPresetEqCallback (2, user));
        EXPECT_FALSE (loadPresetEqCallback (0, user)) << "0 switches the preset EQ off";
        EXPECT_FALSE (loadHPEQCallback (static_cast<std::size_t> (-3), user)) << "a negative stored id";
        EXPECT_FALSE (loadHRTFCallback (kKemarSofa.c_str(), user));
    }
    // The renderer has gone; a new one never answers to the old value.
    const auto later = MakeRenderer (2, kFrames, kRate);
    EXPECT_NE (Impl (*later).BeginProfileLoad().GetUserValue(), user);
    EXPECT_FALSE (loadHRTFCallback (path.c_str(), user));
    EXPECT_FALSE (loadHPEQCallback (5, user));
    EXPECT_FALSE (loadPresetEqCallback (1, user));
}
} // namespace
