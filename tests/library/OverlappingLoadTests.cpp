// Two profile loads of one process that overlap while one of them pulls, held at a known point by the local
// service: the other waits for that pull and reports what it brought.
#include "SyncFixture.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace tessary::test
{
namespace
{
constexpr auto eventWait = std::chrono::seconds (60);

/** Asks `happened` every 5 ms until it holds or `eventWait` has passed; whether it held. */
template <typename Condition>
bool waitFor (Condition happened)
{
    const auto end = std::chrono::steady_clock::now() + eventWait;
    while (! happened())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    return true;
}

/** One load on a thread of its own, with its own callbacks, stage and result. */
class Load
{
public:
    explicit Load (bool force = false)
        : thread ([this, force]
          {
              result = getKavrelData (nullptr, "en", force, SyncRecorder::onHrtf, SyncRecorder::onHpeq,
                                      SyncRecorder::onPresetEq, &recorder, &stage, nullptr, nullptr, &cancel);
              finished.store (true);
          })
    {
    }

    ~Load() { join(); }

    void join()
    {
        if (thread.joinable())
            thread.join();
    }

    int currentStage() { return std::atomic_ref<int> (stage).load(); }
    bool hasFinished() const { return finished.load(); }
    void requestCancel() { std::atomic_ref<bool> (cancel).store (true); }

    SyncRecorder recorder;
    SessionResult result {};

private:
    int stage = SyncStageStarted;
    bool cancel = false;
    std::atomic<bool> finished { false };
    std::thread thread;
};

class OverlappingLoadTest : public SyncFixture
{
protected:
    // The held pull must not end by the client's own time-out, however slowly the second load gets going.
    OverlappingLoadTest() { setRequestTimeoutMs (120000); }

    ~OverlappingLoadTest() override
    {
        service.release();
        first.reset();
        second.reset();
        third.reset();
    }

    /** Starts a first load whose pull the service holds, and a second one once the first is waiting for the
        pull's reply; returns when the second has reached its pull stage or ended. The pull goes on only once
        the test calls release(). */
    void startTwoLoadsAroundAHeldPull()
    {
        ASSERT_EQ (sync().code, SyncResultOnboardingStarted);
        saveCurrHpeqId (3);
        service.fail ({ { "endpoint", "pull-client/v1.1" }, { "mode", "hold" }, { "hold_ms", 60000 }, { "times", 1 } });

        first = std::make_unique<Load>();
        ASSERT_TRUE (waitFor ([&] { return service.requestsTo ("pull-client/v1.1").size() == 1; }));

        second = std::make_unique<Load>();
        ASSERT_TRUE (waitFor ([&] { return second->currentStage() == SyncStagePull || second->hasFinished(); }));
    }

    void finishBoth()
    {
        service.release();
        first->join();
        second->join();
    }

    /** Starts a forced load and returns once it waits for the pull that runs, or has ended. */
    std::unique_ptr<Load> startWaitingForcedLoad()
    {
        auto load = std::make_unique<Load> (true);
        EXPECT_TRUE (waitFor ([&] { return load->currentStage() == SyncStagePull || load->hasFinished(); }));
        return load;
    }

    std::unique_ptr<Load> first, second, third;
};

TEST_F (OverlappingLoadTest, BothReportSuccessWhenThePullTheyShareBringsAProfile)
{
    ASSERT_NO_FATAL_FAILURE (startTwoLoadsAroundAHeldPull());
    finishBoth();

    for (auto* load : { first.get(), second.get() })
    {
        SCOPED_TRACE (load == first.get() ? "first" : "second");
        EXPECT_EQ (load->result.code, SyncResultOk);
        EXPECT_EQ (load->recorder.hpeqIds, std::vector<size_t> { 3 });
        ASSERT_EQ (load->recorder.hrtfContents.size(), 1u);
        EXPECT_GT (load->recorder.hrtfContents[0].getSize(), 8u);
    }

    EXPECT_EQ (first->recorder.hrtfContents[0], second->recorder.hrtfContents[0]);
    EXPECT_EQ (service.requestsTo ("pull-client/v1.1").size(), 1);
    EXPECT_EQ (errorLog(), "<none>");
}

TEST_F (OverlappingLoadTest, BothReportTheFailureWhenThePullTheyShareBringsNothing)
{
    // The pull's answer is fine, but its file cannot be fetched, by the download or by the fallback.
    service.fail ({ { "endpoint", "files/hrtf" }, { "mode", "codes" }, { "http_status", 500 } });
    ASSERT_NO_FATAL_FAILURE (startTwoLoadsAroundAHeldPull());
    finishBoth();

    EXPECT_EQ (first->result.code, SyncResultDownloadFailed);
    EXPECT_EQ (second->result.code, SyncResultDownloadFailed);
    EXPECT_TRUE (first->recorder.hrtfPaths.empty());
    EXPECT_TRUE (second->recorder.hrtfPaths.empty());
    // The pull's own record of what it received stays.
    EXPECT_TRUE (errorLog().startsWith ("7 ")) << errorLog();
    EXPECT_EQ (service.requestsTo ("pull-client/v1.1").size(), 1);
}

TEST_F (OverlappingLoadTest, AWaitingLoadThatIsCancelledEndsAsAnUnansweredRequestWhileThePullGoesOn)
{
    ASSERT_NO_FATAL_FAILURE (startTwoLoadsAroundAHeldPull());
    second->requestCancel();
    second->join();

    // The pull is still held: only the cancel can have ended the wait.
    EXPECT_FALSE (first->hasFinished());
    EXPECT_EQ (second->result.code, SyncResultNoResponse);
    EXPECT_TRUE (second->recorder.hrtfPaths.empty());

    finishBoth();
    EXPECT_EQ (first->result.code, SyncResultOk);
    EXPECT_EQ (first->recorder.hrtfPaths.size(), 1u);
    EXPECT_EQ (service.requestsTo ("pull-client/v1.1").size(), 1);
}
TEST_F (OverlappingLoadTest, AWaitingLoadPullsItselfWhenThePullingLoadIsCancelled)
{
    ASSERT_NO_FATAL_FAILURE (startTwoLoadsAroundAHeldPull());
    first->requestCancel();
    first->join();
    // The service still holds the cancelled pull's request; the waiting load's own pull is answered.
    second->join();

    EXPECT_EQ (first->result.code, SyncResultNoResponse);
    EXPECT_TRUE (first->recorder.hrtfPaths.empty());
    EXPECT_EQ (second->result.code, SyncResultOk);
    ASSERT_EQ (second->recorder.hrtfContents.size(), 1u);
    EXPECT_EQ (second->recorder.hrtfContents[0], servedSofa ("hrtf-0001"));
    EXPECT_EQ (service.requestsTo ("pull-client/v1.1").size(), 2);
    EXPECT_EQ (errorLog(), "<none>");
}

// Three forced loads: the first pulls the profile the phone had finished, with its download held; the second
// begins once that profile is current and waits for the pull; the phone then finishes another profile, which the
// third finds in its status check, and the third waits too. The second takes the file the pull stores; the third
// needs another one and pulls it itself.
TEST_F (OverlappingLoadTest, AWaitingLoadTakesTheFileThePullStoredAndOneNeedingAnotherPullsIt)
{
    storeFirstProfile();
    service.phoneFinishedOnboarding ("Second");
    service.fail ({ { "endpoint", "files/hrtf/hrtf-0002.sofa" }, { "mode", "hold" }, { "hold_ms", 60000 },
                    { "times", 1 } });

    first = std::make_unique<Load> (true);
    ASSERT_TRUE (waitFor ([&] { return service.requestsTo ("files/hrtf/hrtf-0002.sofa").size() == 1; }));
    second = startWaitingForcedLoad();

    service.phoneFinishedOnboarding ("Third");
    library::setLastStatusCheckTime (firstSessionKey(), 0);
    third = startWaitingForcedLoad();
    ASSERT_EQ (storedSessions()[juce::Identifier (firstSessionKey())]["current_hrtf_id"].toString(), "hrtf-0003")
        << "the third load's status check has recorded the newest profile";
    ASSERT_FALSE (first->hasFinished());
    ASSERT_FALSE (second->hasFinished());
    ASSERT_FALSE (third->hasFinished());

    service.release();
    for (auto* load : { first.get(), second.get(), third.get() })
        load->join();

    const struct
    {
        const char* name;
        Load& load;
        const char* hrtfId;
    } expected[] { { "pulling", *first, "hrtf-0002" }, { "waiting for that file", *second, "hrtf-0002" },
                   { "needing another file", *third, "hrtf-0003" } };

    for (const auto& load : expected)
    {
        SCOPED_TRACE (load.name);
        EXPECT_EQ (load.load.result.code, SyncResultOk);
        EXPECT_EQ (load.load.recorder.hrtfContents.size(), 1u);
        for (const auto& handedOver : load.load.recorder.hrtfContents)
            EXPECT_EQ (handedOver, servedSofa (load.hrtfId));
    }

    EXPECT_EQ (service.requestsTo ("pull-client/v1.1").size(), 2);
    EXPECT_EQ (errorLog(), "<none>");
}

/** A pull for one session, held and then answered, while a load of the same session or of another waits. */
struct SessionCase
{
    friend void PrintTo (const SessionCase& c, std::ostream* out) { *out << c.name; }

    const char* name;
    bool otherSession;  // the session file names another session when the waiting load begins
    bool pullRefused;   // the held pull is answered 401 with return code 7: no profile for that session
    int waitingCode;
    std::vector<std::string> pulledSessions;
};

class SessionsAroundAPullTest : public OverlappingLoadTest, public ::testing::WithParamInterface<SessionCase>
{
protected:
    void recordOnlySession (const char* key) const
    {
        data.writeSessionJson ("{\"" + juce::String (key) + "\": {\"session_url\": \"redacted_0\"}}");
    }

    std::vector<std::string> pulledSessions() const
    {
        std::vector<std::string> keys;
        for (const auto& request : service.requestsTo ("pull-client/v1.1"))
            keys.push_back (juce::JSON::parse (request["body"].toString())["onboard_session_info"]["onboard_session_id"]
                                .toString().toStdString());
        return keys;
    }
};

// The first load pulls for session A; while its pull is held the session file comes to name session B instead
// (the user signed in anew), or stays, and a second load begins and waits for that pull.
TEST_P (SessionsAroundAPullTest, AWaitingLoadSharesAFailureOnlyWithinItsSession)
{
    const auto& c = GetParam();
    recordOnlySession ("session-a");
    auto rule = LocalService::object ({ { "endpoint", "pull-client/v1.1" }, { "mode", "hold" }, { "hold_ms", 60000 },
                                        { "times", 1 } });
    if (c.pullRefused)
    {
        rule.getDynamicObject()->setProperty ("status_code", 401);
        rule.getDynamicObject()->setProperty ("return_code", 7);
    }
    service.control ("fail", rule);

    first = std::make_unique<Load>();
    ASSERT_TRUE (waitFor ([&] { return service.requestsTo ("pull-client/v1.1").size() == 1; }));

    if (c.otherSession)
        recordOnlySession ("session-b");

    second = std::make_unique<Load>();
    ASSERT_TRUE (waitFor ([&] { return second->currentStage() == SyncStagePull || second->hasFinished(); }));
    ASSERT_FALSE (second->hasFinished()) << "the second load waits for the held pull";
    finishBoth();

    EXPECT_STREQ (first->result.sessionKey, "session-a");
    EXPECT_EQ (first->result.code, c.pullRefused ? SyncResultNoProfile : SyncResultOk);
    EXPECT_STREQ (second->result.sessionKey, c.otherSession ? "session-b" : "session-a");
    EXPECT_EQ (second->result.code, c.waitingCode);

    if (c.waitingCode == SyncResultOk)
    {
        ASSERT_EQ (second->recorder.hrtfContents.size(), 1u);
        EXPECT_EQ (second->recorder.hrtfContents[0], servedSofa ("hrtf-0001"));
    }
    else
    {
        EXPECT_TRUE (second->recorder.hrtfPaths.empty());
    }

    EXPECT_EQ (pulledSessions(), c.pulledSessions);
}

INSTANTIATE_TEST_SUITE_P (
    Sessions, SessionsAroundAPullTest,
    ::testing::Values (
        SessionCase { "SameSessionSharesTheRefusal", false, true, SyncResultNoProfile, { "session-a" } },
        SessionCase { "OtherSessionPullsForItselfAfterTheRefusal", true, true, SyncResultOk, { "session-a", "session-b" } },
        // The file is the same whoever pulled it, as it would be for a load that began just after the pull.
        SessionCase { "OtherSessionTakesTheStoredFile", true, false, SyncResultOk, { "session-a" } }),
    [] (const ::testing::TestParamInfo<SessionCase>& info) { return std::string (info.param.name); });
} // namespace
} // namespace tessary::test
