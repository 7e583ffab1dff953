// Overlapping profile loads: the profile library runs each load on a worker of its own and calls its callbacks
// in the order headphone EQ, preset EQ, HRTF, so two loads' callbacks may interleave in any way. Here the test
// plays the library, calling the callbacks with each load's user value in the orders that matter, and checks what
// the renderer ends up playing: its personal filter sets, and the output chain against a direct convolution with
// the EQ tables' responses.
#include "PersonalProfileSupport.h"

#include "renderer/api/ProfileCallbacks.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace spatial;
using namespace spatial::test;

constexpr std::size_t kFrames = 256;
constexpr int kRate = 48000;

enum class Call
{
    Hpeq,
    PresetEq,
    Hrtf
};

/** What one load hands over: its HRTF file (null: no hand-over) and its stored EQ ids. */
struct Profile
{
    const char* sofa;
    std::size_t hpeqId;
    std::size_t presetEqId;
};

/** One callback of one load (0: the load begun first). */
struct Step
{
    int load;
    Call call;
};

const Profile kOlder { "analytic_48k.sofa", 57, 2 };
const Profile kNewer { "analytic_delays.sofa", 80, 1 };

/** A renderer, two loads begun on it in order, and the filter sets in place after each load's HRTF callback
    answered that its profile was loaded. */
class TwoLoads
{
public:
    TwoLoads()
    {
        loads.emplace_back (Impl (*api).BeginProfileLoad());
        loads.emplace_back (Impl (*api).BeginProfileLoad());
    }

    /** Calls one callback as the library would for that load's profile. */
    void Run (const Step& step, const Profile& profile)
    {
        void* const user = loads[static_cast<std::size_t> (step.load)].GetUserValue();
        switch (step.call)
        {
            case Call::Hpeq: loadHPEQCallback (profile.hpeqId, user); break;
            case Call::PresetEq: loadPresetEqCallback (profile.presetEqId, user); break;
            case Call::Hrtf:
                if (profile.sofa != nullptr && loadHRTFCallback (TestSofa (profile.sofa).c_str(), user))
                    installedBy[static_cast<std::size_t> (step.load)] = PersonalSets (*api);
                break;
        }
    }

    std::unique_ptr<SpatialAudioApi> api = MakeRenderer (2, kFrames, kRate);
    std::vector<ProfileLoaderLink::Load> loads;
    std::optional<std::vector<const ShBinauralDecoder*>> installedBy[2];
};

/** Every order in which two loads' three callbacks can interleave, each load's own in the library's order. */
std::vector<std::vector<Step>> EveryInterleaving()
{
    constexpr Call kOrder[] { Call::Hpeq, Call::PresetEq, Call::Hrtf };
    std::vector<std::vector<Step>> orders;
    for (unsigned mask = 0; mask < 64; ++mask)
    {
        if (std::popcount (mask) != 3)
            continue;
        std::vector<Step> steps;
        std::size_t next[2] = { 0, 0 };
        for (unsigned i = 0; i < 6; ++i)
        {
            const int load = (mask >> i) & 1u ? 1 : 0;
            steps.push_back ({ load, kOrder[next[load]++] });
        }
        orders.push_back (steps);
    }
    return orders;
}

std::string Describe (const std::vector<Step>& steps)
{
    std::string text;
    for (const auto& step : steps)
    {
        text += step.load == 0 ? "older " : "newer ";
        text += step.call == Call::Hpeq ? "HPEQ" : step.call == Call::PresetEq ? "preset EQ" : "HRTF";
        text += ", ";
    }
    return text;
}

TEST (OverlappingProfileLoads, TheNewerLoadsHrtfAndEqsPlayTogetherWhateverTheOrder)
{
    {
        // The check below tells the two loads' EQs apart.
        TwoLoads older;
        for (const auto call : { Call::Hpeq, Call::PresetEq, Call::Hrtf })
            older.Run ({ 0, call }, kOlder);
        ASSERT_LT (EqChainError (*older.api, kOlder.hpeqId, kOlder.presetEqId), 1e-4);
        TwoLoads newer;
        for (const auto call : { Call::Hpeq, Call::PresetEq, Call::Hrtf })
            newer.Run ({ 1, call }, kNewer);
        ASSERT_GT (EqChainError (*newer.api, kOlder.hpeqId, kOlder.presetEqId), 1e-2);
    }

    const auto orders = EveryInterleaving();
    ASSERT_EQ (orders.size(), 20u);
    for (const auto& steps : orders)
    {
        TwoLoads loads;
        for (const auto& step : steps)
            loads.Run (step, step.load == 0 ? kOlder : kNewer);

        ASSERT_TRUE (loads.installedBy[1].has_value()) << Describe (steps);
        EXPECT_EQ (PersonalSets (*loads.api), *loads.installedBy[1]) << Describe (steps);
        EXPECT_LT (EqChainError (*loads.api, kNewer.hpeqId, kNewer.presetEqId), 1e-4) << Describe (steps);
    }
}

// A load decides only what it hands over: what a newer load left undecided an older one may still install, in
// any order, and switching an EQ off is a decision like any other.
TEST (OverlappingProfileLoads, AnOlderLoadInstallsOnlyWhatNoNewerLoadDecided)
{
    struct Case
    {
        const char* name;
        Profile older, newer;
        std::vector<Step> steps;
        int hrtfOf; // the load whose filter sets stay
        std::size_t hpeqId, presetEqId;
    };
    const Profile newerWithoutHrtf { nullptr, 80, 1 };
    const Profile newerWithRefusedHrtf { "hostile_one_nan.sofa", 80, 1 };
    const Profile newerEqsOff { "analytic_delays.sofa", 0, 0 };
    const Profile newerOutOfRange { "analytic_delays.sofa", 153, 4 };
    const std::vector<Step> newerFirst { { 1, Call::Hpeq }, { 1, Call::PresetEq }, { 1, Call::Hrtf },
                                         { 0, Call::Hpeq }, { 0, Call::PresetEq }, { 0, Call::Hrtf } };
    const std::vector<Step> olderFirst { { 0, Call::Hpeq }, { 0, Call::PresetEq }, { 0, Call::Hrtf },
                                         { 1, Call::Hpeq }, { 1, Call::PresetEq }, { 1, Call::Hrtf } };

    const Case cases[] {
        { "the newer load hands over no HRTF", kOlder, newerWithoutHrtf, newerFirst, 0, 80, 1 },
        { "the newer load's HRTF is refused, then the older one arrives", kOlder, newerWithRefusedHrtf, newerFirst,
          0, 80, 1 },
        { "the older load's HRTF, then the newer one's is refused", kOlder, newerWithRefusedHrtf, olderFirst, 0, 80,
          1 },
        { "the newer load switches both EQs off first", kOlder, newerEqsOff, newerFirst, 1, 0, 0 },
        { "the newer load switches both EQs off last", kOlder, newerEqsOff, olderFirst, 1, 0, 0 },
        { "the newer load's ids are out of range", kOlder, newerOutOfRange, newerFirst, 1, 0, 0 },
    };

    for (const auto& c : cases)
    {
        TwoLoads loads;
        for (const auto& step : c.steps)
            loads.Run (step, step.load == 0 ? c.older : c.newer);

        ASSERT_TRUE (loads.installedBy[c.hrtfOf].has_value()) << c.name;
        EXPECT_EQ (PersonalSets (*loads.api), *loads.installedBy[c.hrtfOf]) << c.name;
        EXPECT_EQ (Impl (*loads.api).IsHpeqEnabled(), c.hpeqId != 0) << c.name;
        EXPECT_EQ (Impl (*loads.api).IsPresetEqEnabled(), c.presetEqId != 0) << c.name;
        EXPECT_LT (EqChainError (*loads.api, c.hpeqId, c.presetEqId), 1e-4) << c.name;
    }
}

// A direct switch is a load of its own, begun when it is made: a load begun before it cannot undo it, one begun
// after it can. The older load's usable HRTF gives way without failing (the library would report a false answer
// as a failed load); an unusable one still fails.
TEST (OverlappingProfileLoads, ADirectSwitchCountsAsALoadBegunWhenItIsMade)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    auto& impl = Impl (*api);
    const auto before = impl.BeginProfileLoad();
    ASSERT_TRUE (impl.EnableHpeq (80));
    ASSERT_TRUE (impl.SetKavrelHRTF (TestSofa ("analytic_delays.sofa").c_str()));
    const auto direct = PersonalSets (*api);

    EXPECT_FALSE (loadHPEQCallback (57, before.GetUserValue()));
    EXPECT_FALSE (loadHPEQCallback (0, before.GetUserValue()));
    EXPECT_TRUE (loadHRTFCallback (TestSofa ("analytic_48k.sofa").c_str(), before.GetUserValue()));
    EXPECT_FALSE (loadHRTFCallback (TestSofa ("hostile_one_nan.sofa").c_str(), before.GetUserValue()));
    EXPECT_TRUE (impl.IsHpeqEnabled());
    EXPECT_EQ (PersonalSets (*api), direct);

    const auto after = impl.BeginProfileLoad();
    EXPECT_FALSE (loadHPEQCallback (0, after.GetUserValue())) << "0 switches the EQ off";
    EXPECT_FALSE (impl.IsHpeqEnabled());
    EXPECT_TRUE (loadHRTFCallback (TestSofa ("analytic_48k.sofa").c_str(), after.GetUserValue()));
    EXPECT_NE (PersonalSets (*api), direct);
}
} // namespace
