// getKavrelDataAsync and overlapping synchronisations against the local service, through the public C header.
#include "SyncFixture.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <thread>

namespace tessary::test
{
namespace
{
/** Every report of one asynchronous synchronisation, in arrival order. */
struct ReportLog
{
    // The thread id is kept so that a test can tell a report made inside the starting call from
    // one made on another thread.
    struct Report
    {
        int stage, code;
        std::int64_t totalBytes, remainingBytes;
        std::thread::id thread;
    };

    // Guards the reports, because the status callback may add to them from a thread other than the
    // test's.
    std::mutex lock;
    std::vector<Report> reports;
    // How many status callbacks of this log are running at this moment; more than one sets the
    // flag below, which then stays set.
    std::atomic<int> inside { 0 };
    std::atomic<bool> overlapped { false };
    // When set, a download report showing at least this many bytes received sets *cancel.
    std::int64_t cancelOnceReceived = -1;
    // Must point to a flag whenever the threshold above is zero or more, as the callback writes
    // through it without a null check.
    bool* cancel = nullptr;

    static void onStatus (int stage, const SessionResult* result, std::int64_t total, std::int64_t remaining, void* user)
    {
        auto& self = *static_cast<ReportLog*> (user);

        // The value before the addition is returned: 0 for a callback running alone, 1 when
        // another one is still inside.
        if (self.inside.fetch_add (1) != 0)
            self.overlapped = true;

        {
            // The lock ends with this block, before the cancel flag is touched.
            const std::lock_guard<std::mutex> guard (self.lock);
            self.reports.push_back ({ stage, result->code, total, remaining, std::this_thread::get_id() });
        }

        // With a total of 1173158 and 1073158 remaining, 100000 bytes have arrived and a threshold
        // of 100000 is met. Reports with no total are passed over. The flag is a plain bool shared
        // with the running synchronisation, hence the atomic store.
        if (self.cancelOnceReceived >= 0 && stage == SyncStageDownload && total > 0
            && total - remaining >= self.cancelOnceReceived)
            std::atomic_ref<bool> (*self.cancel).store (true);

        self.inside.fetch_sub (1);
    }

    // Hands out a copy made under the lock, so a test can walk through it while the log itself
    // stays usable.
    std::vector<Report> taken()
    {
        const std::lock_guard<std::mutex> guard (lock);
        return reports;
    }
};

// An upper limit for a hung synchronisation, not an expected duration; it is longer than the 30
// second stall that the cancel test asks for.
constexpr int idleWaitMs = 60000;

class AsyncSyncTest : public SyncFixture
{
protected:
    // The byte counts below are those of Debian's KEMAR file, which the service then serves as it is.
    void SetUp() override { service.set (LocalService::object ({ { "hrtf_source", "kemar" } })); }

    // The log, the flag and the fixture's recorder are used after this call returns, so a test
    // waits for idle before it reads them or lets them go. A null log also means that no status
    // callback is passed.
    void startAsync (ReportLog* log, bool* cancel)
    {
        getKavrelDataAsync (nullptr, "en", false, SyncRecorder::onHrtf, SyncRecorder::onHpeq, SyncRecorder::onPresetEq,
                            &recorder, log != nullptr ? ReportLog::onStatus : nullptr, log, cancel);
    }

    void trickleDownloads()
    {
        // The KEMAR file of 1173158 bytes takes 18 chunks of this size, so with 40 ms between them
        // the download lasts about 0.7 seconds, long enough to report progress or to overlap
        // another call.
        service.fail ({ { "endpoint", "files/hrtf" }, { "mode", "trickle" }, { "chunk_bytes", 65536 }, { "interval_ms", 40 } });
    }
};

TEST_F (AsyncSyncTest, ReportsStagesAndProgressThenOneFinalResult)
{
    // This first synchronisation only starts the onboarding; the one started below finds it and
    // can pull the file.
    ASSERT_EQ (sync().code, SyncResultOnboardingStarted);
    trickleDownloads();
    ReportLog log;

    startAsync (&log, nullptr);
    ASSERT_TRUE (kavrelWaitUntilIdle (idleWaitMs));
    EXPECT_EQ (kavrelRunningSyncCount(), 0);

    const auto reports = log.taken();
    // The start, the final result and at least one report between them; the loop below relies on
    // there being a middle part.
    ASSERT_GE (reports.size(), 3u);
    EXPECT_FALSE (log.overlapped);

    const auto& first = reports.front();
    EXPECT_EQ (first.stage, SyncStageStarted);
    EXPECT_EQ (first.code, SyncResultNone);
    // The start is reported from within the starting call, the final result from another thread.
    EXPECT_EQ (first.thread, std::this_thread::get_id());

    const auto& last = reports.back();
    EXPECT_EQ (last.stage, SyncStageFinished);
    EXPECT_EQ (last.code, SyncResultOk);
    EXPECT_EQ (last.totalBytes, 0);
    EXPECT_EQ (last.remainingBytes, 0);
    EXPECT_NE (last.thread, std::this_thread::get_id());

    bool sawPartialDownload = false;
    // Skips the first and last reports, checked above: of five reports, it visits 1, 2 and 3.
    // Stages may repeat but must not go back.
    for (size_t i = 1; i + 1 < reports.size(); ++i)
    {
        EXPECT_EQ (reports[i].code, SyncResultNone);
        EXPECT_GE (reports[i].stage, reports[i - 1].stage);
        sawPartialDownload |= reports[i].stage == SyncStageDownload && reports[i].totalBytes == 1173158
                              && reports[i].remainingBytes > 0 && reports[i].remainingBytes < reports[i].totalBytes;
    }
    EXPECT_TRUE (sawPartialDownload);

    ASSERT_EQ (recorder.hrtfContents.size(), 1u);
    EXPECT_EQ (recorder.hrtfContents[0].getSize(), 1173158u);
}

TEST_F (AsyncSyncTest, CancelAbortsRunningDownload)
{
    ASSERT_EQ (sync().code, SyncResultOnboardingStarted);
    // The service sends 100000 bytes and then falls silent for 30 seconds, so the cancel has to
    // end a transfer in which nothing arrives.
    service.fail ({ { "endpoint", "files/hrtf" }, { "mode", "stall" }, { "after_bytes", 100000 }, { "stall_ms", 30000 } });
    bool cancel = false;
    ReportLog log;
    // The log sets the same flag that the synchronisation is given, so the cancel comes from
    // inside a status callback.
    log.cancel = &cancel;
    // Cancelled once the bytes sent before the stall have arrived: the error log then tells exactly what was kept.
    log.cancelOnceReceived = 100000;

    startAsync (&log, &cancel);
    ASSERT_TRUE (kavrelWaitUntilIdle (idleWaitMs));

    const auto reports = log.taken();
    ASSERT_FALSE (reports.empty());
    EXPECT_EQ (reports.back().code, SyncResultDownloadFailed);
    // The second and third numbers are the bytes received before the cancel and the full size of
    // the file.
    EXPECT_TRUE (errorLog().startsWith ("7 100000 1173158")) << errorLog();
    // A cut download must neither reach the HRTF callback nor leave a file under its id.
    EXPECT_TRUE (recorder.hrtfPaths.empty());
    EXPECT_FALSE (data.file ("hrtf-0001").exists());
    // A stall cut by the watchdog would be fetched again; a cancel ends the download there.
    EXPECT_EQ (service.requestsTo ("files/hrtf/hrtf-0001.sofa").size(), 1);
}

TEST_F (AsyncSyncTest, WithoutStatusCallbackSyncStillRuns)
{
    ASSERT_EQ (sync().code, SyncResultOnboardingStarted);

    startAsync (nullptr, nullptr);
    ASSERT_TRUE (kavrelWaitUntilIdle (idleWaitMs));

    // With no reports to look at, the stored file and the recorder's single HRTF are the evidence
    // that the synchronisation ran.
    EXPECT_TRUE (data.file ("hrtf-0001").existsAsFile());
    EXPECT_EQ (recorder.hrtfContents.size(), 1u);
}

TEST_F (AsyncSyncTest, QuickFailureEndsWithItsCode)
{
    service.fail ({ { "endpoint", "v1.0/onboarding-sessions" }, { "mode", "drop" } });
    ReportLog log;

    startAsync (&log, nullptr);
    ASSERT_TRUE (kavrelWaitUntilIdle (idleWaitMs));

    const auto reports = log.taken();
    ASSERT_GE (reports.size(), 2u);
    EXPECT_EQ (reports.front().stage, SyncStageStarted);
    EXPECT_EQ (reports.back().stage, SyncStageFinished);
    EXPECT_EQ (reports.back().code, SyncResultNoResponse);
    // The failure code may appear in the last report alone.
    for (size_t i = 0; i + 1 < reports.size(); ++i)
        EXPECT_EQ (reports[i].code, SyncResultNone);
}

TEST_F (AsyncSyncTest, SeveralAtOnceEachReportOnce)
{
    ASSERT_EQ (sync().code, SyncResultOnboardingStarted);
    // One log for each call, so that a report can be traced to its synchronisation; the recorder
    // is shared by all three.
    ReportLog logs[3];

    for (auto& log : logs)
        startAsync (&log, nullptr);

    ASSERT_TRUE (kavrelWaitUntilIdle (idleWaitMs));

    int succeeded = 0;
    for (auto& log : logs)
    {
        const auto reports = log.taken();
        ASSERT_FALSE (reports.empty());
        EXPECT_EQ (reports.back().stage, SyncStageFinished);
        int finals = 0;
        // Counts the reports with any result code, whatever their stage: a second result would
        // show here even if the last report looked right.
        for (const auto& report : reports)
            finals += report.code != SyncResultNone ? 1 : 0;
        EXPECT_EQ (finals, 1);
        succeeded += reports.back().code == SyncResultOk ? 1 : 0;
    }

    // A call that finds another pulling waits for that pull and hands over what it stored.
    EXPECT_GE (service.requestsTo ("pull-client/v1.1").size(), 1);
    EXPECT_EQ (succeeded, 3);
}

// A game frees what a synchronisation uses on its first report of stage 5: that report must be the final one,
// however the overlapping loads' ends fall.
TEST_F (AsyncSyncTest, UnderOverlappingLoadsStageFiveComesOnceAndLast)
{
    ASSERT_EQ (sync().code, SyncResultOnboardingStarted);
    trickleDownloads();

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        // Each round pulls the file again, so its loads overlap through a download.
        data.file ("hrtf-0001").deleteFile();
        // New logs in each round keep the counts apart. They end with the round, so the wait below
        // must come before that.
        ReportLog logs[4];

        for (auto& log : logs)
            startAsync (&log, nullptr);

        ASSERT_TRUE (kavrelWaitUntilIdle (idleWaitMs));

        for (auto& log : logs)
        {
            const auto reports = log.taken();
            ASSERT_FALSE (reports.empty());
            // A count of one together with a last report of this stage proves that nothing follows
            // the final report.
            const auto finished = std::count_if (reports.begin(), reports.end(),
                                                 [] (const auto& report) { return report.stage == SyncStageFinished; });
            EXPECT_EQ (finished, 1);
            EXPECT_EQ (reports.back().stage, SyncStageFinished);
            EXPECT_EQ (reports.back().code, SyncResultOk);
        }
    }
}

TEST_F (AsyncSyncTest, OverlappingCallWaitsForThePullThatRuns)
{
    ASSERT_EQ (sync().code, SyncResultOnboardingStarted);
    trickleDownloads();
    int firstStage = 0;
    SessionResult firstResult {};

    std::thread first ([&] { firstResult = sync (false, nullptr, &firstStage); });

    // The second call must start while the first is downloading. The stage is written by the other
    // thread, hence the atomic read; the trickled download lasts far longer than the 5 ms between
    // looks.
    while (std::atomic_ref<int> (firstStage).load() != SyncStageDownload)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    // A recorder of its own shows what the second call handed over, apart from what the first call
    // records on its thread.
    SyncRecorder secondRecorder;
    const auto second = getKavrelData (nullptr, "en", false, SyncRecorder::onHrtf, nullptr, nullptr, &secondRecorder,
                                       nullptr, nullptr, nullptr, nullptr);
    // The thread writes firstResult, so it may be read only after the join.
    first.join();

    EXPECT_EQ (firstResult.code, SyncResultOk);
    EXPECT_EQ (second.code, SyncResultOk);
    ASSERT_EQ (secondRecorder.hrtfContents.size(), 1u);
    EXPECT_EQ (secondRecorder.hrtfContents[0].getSize(), 1173158u);
    // Two successful results from one pull request show that the second call used the first one's
    // file.
    EXPECT_EQ (service.requestsTo ("pull-client/v1.1").size(), 1);
}
} // namespace
} // namespace tessary::test
