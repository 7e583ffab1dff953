// The personal profile loaded through the real profile library from the local service, with a session key.
#include "LibraryDataFolder.h"
#include "LocalService.h"
#include "PersonalProfileSupport.h"

#include "KavrelSpatial.h"

#include <gtest/gtest.h>

#include <mutex>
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
