// The personal profile loaded through the real profile library from the local service, with a session key.
#include "LibraryDataFolder.h"
#include "LocalService.h"
#include "PersonalProfileSupport.h"

#include "KavrelSpatial.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using namespace spatial;
using namespace spatial::test;
using tessary::test::LibraryDataFolder;
using tessary::test::LocalService;

constexpr std::size_t kFrames = 256;
constexpr int kRate = 48000;
constexpr int kIdleWaitMs = 60000;
const char* const kSessionKey = "render-test-session";

/** The final reports of the loads started by slot 31. */
struct FinalReports
{
    std::mutex lock;
    std::vector<int> codes;

    static void OnStatus (int stage, const SessionResult* result, std::int64_t, std::int64_t, void* user)
    {
        auto& self = *static_cast<FinalReports*> (user);
        if (stage != SyncStageFinished || result->code == SyncResultNone)
            return;
        const std::lock_guard guard (self.lock);
        self.codes.push_back (result->code);
    }

    int Last()
    {
        const std::lock_guard guard (lock);
        return codes.empty() ? SyncResultNone : codes.back();
    }
};

/** The final report of one load, waited for as it comes. */
struct LoadReports
{
    std::mutex lock;
    std::condition_variable changed;
    int finalCode = SyncResultNone;

    static void OnStatus (int stage, const SessionResult* result, std::int64_t, std::int64_t, void* user)
    {
        auto& self = *static_cast<LoadReports*> (user);
        if (stage != SyncStageFinished || result->code == SyncResultNone)
            return;
        const std::lock_guard guard (self.lock);
        self.finalCode = result->code;
        self.changed.notify_all();
    }

    int WaitForFinal()
    {
        std::unique_lock guard (lock);
        changed.wait_for (guard, std::chrono::milliseconds (kIdleWaitMs), [&] { return finalCode != SyncResultNone; });
        return finalCode;
    }
};

class PersonalProfileService : public ::testing::Test
{
protected:
    PersonalProfileService()
    {
        service.useForThisProcess();
        ::setenv ("TESSARY_SHARED_STATUS_NAME", statusName.c_str(), 1);
    }

    ~PersonalProfileService() override
    {
        kavrelWaitUntilIdle (kIdleWaitMs);
        tessary::platform::SharedMemoryBlock::remove (statusName);
    }

    /** Slot 31 with the session key; returns the load's result code once the library is idle again. */
    int Load (SpatialAudioApi& api)
    {
        api.LoadKavrelData (kSessionKey, "en", false, FinalReports::OnStatus, &reports, nullptr);
        EXPECT_TRUE (kavrelWaitUntilIdle (kIdleWaitMs));
        return reports.Last();
    }

    /** True once the service holds a status check, after a minute at the latest (a guard against one that never
        comes). */
    bool WaitForStatusCheck() const
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes (1);
        while (service.requestsTo ("status-check/v1.0").isEmpty() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        return ! service.requestsTo ("status-check/v1.0").isEmpty();
    }

    /** Starts a load whose status check the service holds until release(); returns once the check has arrived,
        when the load has run its EQ callbacks. */
    void StartLoadHeldAtItsStatusCheck (SpatialAudioApi& api, LoadReports& load)
    {
        service.clearLog();
        service.fail ({ { "endpoint", "status-check/v1.0" }, { "mode", "hold" }, { "times", 1 } });
        api.LoadKavrelData (kSessionKey, "en", false, LoadReports::OnStatus, &load, nullptr);
        ASSERT_TRUE (WaitForStatusCheck());
    }

    /** Lets held requests go and waits until no load runs. */
    struct SettleLoads
    {
        const LocalService& service;
        ~SettleLoads()
        {
            service.release();
            kavrelWaitUntilIdle (kIdleWaitMs);
        }
    };

    /** Onboards the session key, so that the next load fetches the profile. */
    void Onboard (SpatialAudioApi& api)
    {
        ASSERT_EQ (Load (api), SyncResultOnboardingStarted);
        ASSERT_EQ (api.GetLocalSessionIDCount(), 1);
        EXPECT_STREQ (api.GetLocalSessionID (0).sessionKey, kSessionKey);
    }

    LibraryDataFolder data;
    LocalService service;
    FinalReports reports;
    const std::string statusName = tessary::test::makeUniqueName ("tessary-test-personal-service-status");
};

TEST_F (PersonalProfileService, SessionKeyLoadsTheProfileAndItsEqsAndTheHeadIsHeard)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    auto& impl = Impl (*api);
    Onboard (*api);
    saveCurrHpeqId (57);
    saveCurrPresetEqId (2);

    ASSERT_EQ (Load (*api), SyncResultOk);
    for (const auto* set : PersonalSets (*api))
        EXPECT_NE (set, nullptr);
    EXPECT_TRUE (impl.IsHpeqEnabled());
    EXPECT_TRUE (impl.IsPresetEqEnabled());
    EXPECT_EQ (ActiveSets (*api), BuiltInSets (*api));

    const auto builtIn = RenderFromDirection (*api, 90.0, kFrames);
    ASSERT_TRUE (api->EnablePersonalHrtf (true, 0));
    EXPECT_TRUE (getTessaryEnable());
    const auto left = RenderFromDirection (*api, 90.0, kFrames);
    const auto right = RenderFromDirection (*api, -90.0, kFrames);

    EXPECT_GT (ShapeDifference (left.left, builtIn.left), 0.1) << "the personal head sounds unlike the built-in one";
    EXPECT_GT (LevelDifferenceDb (left), 3.0);
    EXPECT_GT (TimeDifference (left), 0) << "the left ear hears a source on the left first";
    EXPECT_LT (LevelDifferenceDb (right), -3.0);
    EXPECT_LT (TimeDifference (right), 0);
    EXPECT_NEAR (LevelDifferenceDb (right), -LevelDifferenceDb (left), 1.5);
    EXPECT_NEAR (TimeDifference (right), -TimeDifference (left), 2.0);

    // A new profile (the service's second head size) replaces the sets, the switch stays on, and it is audible.
    const auto first = PersonalSets (*api);
    service.phoneFinishedOnboarding ("second");
    tessary::library::clearStatusCheckTimes();
    ASSERT_EQ (Load (*api), SyncResultOk);
    const auto second = PersonalSets (*api);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NE (second[i], first[i]);
    EXPECT_EQ (ActiveSets (*api), second);
    EXPECT_TRUE (impl.IsPersonalHrtfEnabled());
    EXPECT_GT (ShapeDifference (RenderFromDirection (*api, 90.0, kFrames).left, left.left), 0.05);
}

// Two loads overlap, with EQ ids that differ: the older one has switched the EQs and waits for its status check
// while the user picks other EQs and a newer load fetches the profile and installs it; then the older one gets
// its reply and hands its HRTF over last. The newer load's HRTF and EQs play on together, and the older load,
// whose profile is in place in its newer form, has not failed: a game shows the last report it gets.
TEST_F (PersonalProfileService, AnOlderLoadFinishingLastLeavesTheNewerLoadsHrtfAndEqs)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    Onboard (*api);
    saveCurrHpeqId (57);
    saveCurrPresetEqId (2);

    LoadReports older, newer;
    // Whatever fails below, the loads end before their reports go.
    const SettleLoads settle { service };
    ASSERT_NO_FATAL_FAILURE (StartLoadHeldAtItsStatusCheck (*api, older));

    saveCurrHpeqId (80);
    saveCurrPresetEqId (1);
    api->LoadKavrelData (kSessionKey, "en", false, LoadReports::OnStatus, &newer, nullptr);
    ASSERT_EQ (newer.WaitForFinal(), SyncResultOk);
    const auto newerSets = PersonalSets (*api);
    ASSERT_NE (newerSets[0], nullptr);

    service.release();
    EXPECT_EQ (older.WaitForFinal(), SyncResultOk) << "the older load's HRTF gives way to the newer one's";
    EXPECT_EQ (PersonalSets (*api), newerSets);
    EXPECT_LT (EqChainError (*api, 80, 1), 1e-4);
}

// The same overlap, but the older load's reply names a newer profile whose file the renderer cannot use: that load
// has failed, though the newer load's profile stays in place.
TEST_F (PersonalProfileService, AnOlderLoadWhoseOwnFileIsUnusableStillFails)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    Onboard (*api);

    LoadReports older, newer;
    const SettleLoads settle { service };
    ASSERT_NO_FATAL_FAILURE (StartLoadHeldAtItsStatusCheck (*api, older));

    api->LoadKavrelData (kSessionKey, "en", false, LoadReports::OnStatus, &newer, nullptr);
    ASSERT_EQ (newer.WaitForFinal(), SyncResultOk);
    const auto newerSets = PersonalSets (*api);
    ASSERT_NE (newerSets[0], nullptr);

    service.phoneFinishedOnboarding ("unusable");
    service.set (LocalService::object ({ { "hrtf_source", "kemar" } }));
    service.release();
    EXPECT_EQ (older.WaitForFinal(), SyncResultLoadFailed);
    EXPECT_EQ (service.requestsTo ("files/hrtf/hrtf-0002.sofa").size(), 1) << "the older load fetched its own file";
    EXPECT_EQ (PersonalSets (*api), newerSets);
}

TEST_F (PersonalProfileService, KemarFileFromTheServiceIsRefusedAndNothingChanges)
{
    service.set (LocalService::object ({ { "hrtf_source", "kemar" } }));
    const auto api = MakeRenderer (2, kFrames, kRate);
    Onboard (*api);

    EXPECT_EQ (Load (*api), SyncResultLoadFailed);
    for (const auto* set : PersonalSets (*api))
        EXPECT_EQ (set, nullptr);
    EXPECT_FALSE (api->EnablePersonalHrtf (true, 0));
}

TEST_F (PersonalProfileService, DestroyingTheRendererWithALoadInFlight)
{
    auto api = MakeRenderer (2, kFrames, kRate);
    Onboard (*api);

    // The download is held back until the renderer has gone: the HRTF callback then finds no renderer.
    service.fail ({ { "endpoint", "files/hrtf" }, { "mode", "slow" }, { "delay_ms", 400 } });
    api->LoadKavrelData (kSessionKey, "en", false, FinalReports::OnStatus, &reports, nullptr);
    api.reset();
    ASSERT_TRUE (kavrelWaitUntilIdle (kIdleWaitMs));
    EXPECT_EQ (reports.Last(), SyncResultLoadFailed);
}

TEST_F (PersonalProfileService, ProfileSlotsRefuseMissingTexts)
{
    const auto api = MakeRenderer (2, kFrames, kRate);
    api->LoadKavrelData (nullptr, "en", false, FinalReports::OnStatus, &reports, nullptr);
    api->LoadKavrelData (kSessionKey, nullptr, false, FinalReports::OnStatus, &reports, nullptr);
    EXPECT_TRUE (kavrelWaitUntilIdle (kIdleWaitMs));
    EXPECT_EQ (reports.Last(), SyncResultNone) << "nothing was started";
    EXPECT_TRUE (service.requests().isEmpty());
    EXPECT_FALSE (api->LaunchWebApp (nullptr, "en"));
    EXPECT_FALSE (api->LaunchWebApp (kSessionKey, nullptr));
    EXPECT_EQ (api->GetLocalSessionIDCount(), 0);
    EXPECT_EQ (api->GetLocalSessionID (0).code, SyncResultNone);
}
} // namespace
