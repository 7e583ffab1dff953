// Downloads into memory and into temporary files against the local service's failure controls.
#include "service/Downloads.h"
#include "service/FileFetcher.h"
#include "service/ServiceTimeouts.h"

#include "LocalService.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

namespace tessary
{
namespace
{
using Clock = std::chrono::steady_clock;
using test::LocalService;

// Length in bytes of the KEMAR file, which the service sends as hrtf-0001.sofa. Tests that cut the
// transfer compare the announced length with this, and the bytes still missing are counted from
// it.
constexpr std::int64_t sofaSize = 1173158;

// A file that cannot be read gives an empty block, because the result of the load is not passed
// on. Comparisons therefore need an expected content that is not empty.
juce::MemoryBlock readFile (const std::filesystem::path& path)
{
    juce::MemoryBlock block;
    juce::File (path.string()).loadFileAsData (block);
    return block;
}

// Each test gets its own service and its own data root, so failure rules, request logs and files
// start fresh. The environment variable is shared by the whole process, and SetUp sets it again
// along with the time-out and the retry pause. That is why a test may change them without
// restoring them.
class DownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        service.useForThisProcess();
        // Downloads are compared byte for byte with Debian's KEMAR file, which the service then serves as it is.
        service.set (LocalService::object ({ { "hrtf_source", "kemar" } }));
        // Must come before any download to a temporary file, so that the data folder lands in this
        // test's directory.
        setenv ("TESSARY_DATA_ROOT", dataRoot.path().c_str(), 1);
        setRequestTimeoutMs (5000);
        // Short pause so that tests which use up several attempts stay fast.
        setRetryPauseMs (20);
    }

    // Built from the fixture's own root, not from the environment variable, so it keeps naming the
    // same folder even if a test points the variable elsewhere.
    std::filesystem::path dataFolder() const { return dataRoot.path() / "Kavrel" / "Tessary Brevanko ZORVA Edition"; }

    // Lists every entry in the data folder, whatever its name, so a leftover partial file under
    // another name would be noticed too. A folder that was not created yet counts as empty.
    std::vector<std::filesystem::path> tempFiles() const
    {
        std::vector<std::filesystem::path> found;

        if (std::filesystem::exists (dataFolder()))
            for (const auto& entry : std::filesystem::directory_iterator (dataFolder()))
                found.push_back (entry.path());

        return found;
    }

    // Fetches through the same service as the code under test, so the request lands in the log and
    // meets any failure rule in force. Call it before rules are set or after they are cleared, and
    // allow for its entry when counting requests.
    juce::MemoryBlock referenceBytes (const std::string& path)
    {
        return downloadToMemory (juce::String (service.url (path)), 1, 5000).data;
    }

    LocalService service;
    test::TemporaryDirectory dataRoot;
};

// The announced length, the bytes received and the installed original must all agree. The last
// comparison rules out a body of the right size with wrong content.
TEST_F (DownloadTest, CompleteDownloadIntoMemoryWithProgress)
{
    double progress = 0.0;
    std::int64_t total = 0, remaining = 0;
    bool cancel = false;
    const auto result = downloadToMemory (juce::String (service.url ("files/hrtf/hrtf-0001.sofa")), &progress, &total,
                                          &remaining, &cancel, 5, 5000);

    EXPECT_EQ (result.totalLength, sofaSize);
    EXPECT_EQ (static_cast<std::int64_t> (result.data.getSize()), sofaSize);
    EXPECT_EQ (progress, 1.0);

    juce::MemoryBlock original;
    juce::File ("/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa").loadFileAsData (original);
    EXPECT_EQ (result.data, original);
}

TEST_F (DownloadTest, PlainHttpIsFetchedOverHttpsButUpperCaseSchemeIsLeftAlone)
{
    const auto https = juce::String (service.url ("files/links.csv"));
    // Dropping five characters removes "https" and keeps the rest from "://" on, so both variants
    // differ from the original in the scheme alone.
    const auto http = "http" + https.substring (5);
    const auto upper = "HTTP" + https.substring (5);

    EXPECT_EQ (toHttpsAddress (http), https);
    EXPECT_EQ (toHttpsAddress (upper), upper);
    EXPECT_GT (downloadToMemory (http, 1, 5000).data.getSize(), 0u);
    // Left as it is, the upper-case address speaks plain HTTP to a TLS port and gets nothing.
    EXPECT_EQ (downloadToMemory (upper, 1, 2000).totalLength, -1);
}

// Nothing is expected to listen on port 1, so no stream opens. A total length of -1 marks that
// case and differs from a transfer that opened but came up short, which keeps its announced
// length.
TEST_F (DownloadTest, AddressThatNeverOpensUsesEveryAttempt)
{
    const auto result = downloadToMemory ("https://127.0.0.1:1/none", 3, 1000);
    EXPECT_EQ (result.totalLength, -1);
    EXPECT_EQ (result.data.getSize(), 0u);
}

// The 404 answers every request, so both attempts are spent and both appear in the log. The body
// of an error answer must not come back as data.
TEST_F (DownloadTest, ErrorStatusIsNotTakenForTheFile)
{
    service.fail ({ { "endpoint", "files/links.csv" }, { "mode", "codes" }, { "http_status", 404 } });
    const auto result = downloadToMemory (juce::String (service.url ("files/links.csv")), 2, 5000);
    EXPECT_EQ (result.totalLength, -1);
    EXPECT_EQ (result.data.getSize(), 0u);
    EXPECT_EQ (service.requestsTo ("files/links.csv").size(), 2);
}

// The rule drops two connections and then expires. The third attempt opens, and the two left over
// from the five are not used, hence three requests.
TEST_F (DownloadTest, OpeningRetriesUntilAStreamOpens)
{
    service.fail ({ { "endpoint", "files/links.csv" }, { "mode", "drop" }, { "times", 2 } });
    const auto result = downloadToMemory (juce::String (service.url ("files/links.csv")), 5, 5000);
    EXPECT_GT (result.totalLength, 0);
    EXPECT_EQ (static_cast<std::int64_t> (result.data.getSize()), result.totalLength);
    EXPECT_EQ (service.requestsTo ("files/links.csv").size(), 3);
}

// A cut transfer keeps what had arrived, here 1000 bytes, together with the full announced length.
// Callers have to compare the two to learn whether the body is complete.
TEST_F (DownloadTest, StalledTransferIsCutByTheWatchdog)
{
    service.fail ({ { "endpoint", "files/hrtf" }, { "mode", "stall" }, { "after_bytes", 1000 }, { "stall_ms", 20000 } });
    const auto start = Clock::now();
    const auto result = downloadToMemory (juce::String (service.url ("files/hrtf/hrtf-0001.sofa")), 1, 2000);

    // Far below the 20 s stall; the margin is for a loaded machine.
    EXPECT_LT (Clock::now() - start, std::chrono::seconds (10));
    EXPECT_EQ (result.totalLength, sofaSize);
    EXPECT_EQ (result.data.getSize(), 1000u);
}

// The limit of 2000 ms applies to silence, not to the whole transfer. At 25 bytes every 150 ms,
// two seconds carry roughly 13 chunks or some 330 bytes, so the file has to be longer than that
// for the elapsed time to pass the limit.
TEST_F (DownloadTest, TrickleThatKeepsMovingIsNotCut)
{
    // Several seconds in all, longer than the stall time-out, but never silent for more than a fraction of it.
    service.fail ({ { "endpoint", "files/links.csv" }, { "mode", "trickle" }, { "chunk_bytes", 25 }, { "interval_ms", 150 } });
    const auto start = Clock::now();
    const auto result = downloadToMemory (juce::String (service.url ("files/links.csv")), 1, 2000);
    EXPECT_GT (Clock::now() - start, std::chrono::milliseconds (2000));
    EXPECT_GT (result.totalLength, 200);
    EXPECT_EQ (static_cast<std::int64_t> (result.data.getSize()), result.totalLength);
}

// The answer announces the full file but ends after 5000 bytes. The result must keep both numbers,
// as their difference is the sign of an incomplete body.
TEST_F (DownloadTest, ShortBodyIsNeverReportedComplete)
{
    service.fail ({ { "endpoint", "files/hrtf" }, { "mode", "short" }, { "after_bytes", 5000 } });
    const auto result = downloadToMemory (juce::String (service.url ("files/hrtf/hrtf-0001.sofa")), 1, 5000);
    EXPECT_EQ (result.totalLength, sofaSize);
    EXPECT_EQ (result.data.getSize(), 5000u);
}

// Each rule applies to one download. Five redirects still lead to the file; with six the result is
// the same -1 as for an address that does not open.
TEST_F (DownloadTest, RedirectsAreFollowedUpToFive)
{
    service.fail ({ { "endpoint", "files/links.csv" }, { "mode", "redirect" }, { "redirects", 5 }, { "times", 1 } });
    EXPECT_GT (downloadToMemory (juce::String (service.url ("files/links.csv")), 1, 5000).totalLength, 0);

    service.fail ({ { "endpoint", "files/links.csv" }, { "mode", "redirect" }, { "redirects", 6 }, { "times", 1 } });
    EXPECT_EQ (downloadToMemory (juce::String (service.url ("files/links.csv")), 1, 5000).totalLength, -1);
}

// The counters and the flag are plain variables shared with the downloading thread, so this test
// reaches them through atomic_ref while the transfer runs. The stall time-out of 60 s is longer
// than the 20 s stall, which leaves the cancel as the one thing that can end the transfer early.
TEST_F (DownloadTest, CancelFromAnotherThreadEndsTheTransferPromptly)
{
    service.fail ({ { "endpoint", "files/hrtf" }, { "mode", "stall" }, { "after_bytes", 1000 }, { "stall_ms", 20000 } });
    double progress = 0.0;
    std::int64_t total = 0, remaining = 0;
    bool cancel = false;
    Clock::time_point cancelledAt;

    std::thread canceller ([&] {
        // Cancels once the bytes sent before the stall have all arrived, so that what is kept is known; the
        // minute only guards against a transfer that never gets there.
        const auto giveUp = Clock::now() + std::chrono::minutes (1);
        // Total is zero until the length is known. After that, 1173158 - 1000 = 1172158 bytes
        // remaining means that everything sent before the stall has been counted.
        while ((std::atomic_ref<std::int64_t> (total).load() == 0
                || std::atomic_ref<std::int64_t> (remaining).load() != sofaSize - 1000)
               && Clock::now() < giveUp)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));

        cancelledAt = Clock::now();
        std::atomic_ref<bool> (cancel).store (true);
    });

    const auto result = downloadToMemory (juce::String (service.url ("files/hrtf/hrtf-0001.sofa")), &progress, &total,
                                          &remaining, &cancel, 1, 60000);
    const auto ended = Clock::now();
    // Joined before cancelledAt is read, since the other thread writes it without any lock.
    canceller.join();

    // Generous for a loaded machine, yet far below the 20 s stall that an ignored cancel would sit out.
    EXPECT_LT (ended - cancelledAt, std::chrono::seconds (10));
    EXPECT_EQ (result.data.getSize(), 1000u);
    // Progress ends at 1.0 even for a cancelled transfer, so it says that the work is over and not
    // that the file is whole. The remaining count still shows what is missing.
    EXPECT_EQ (std::atomic_ref<double> (progress).load(), 1.0);
    EXPECT_EQ (std::atomic_ref<std::int64_t> (total).load(), sofaSize);
    EXPECT_EQ (std::atomic_ref<std::int64_t> (remaining).load(), sofaSize - 1000);
}

// Uses the overload that asks a function whether to stop. The canceller waits for the first
// request to be logged, so the cancel falls into the first attempt or the pause after it, and a
// single request shows that no second attempt began.
TEST_F (DownloadTest, CancelCheckEndsTheAttemptsAndTheirPauses)
{
    // Without the cancel this would take four pauses of 10 s after four refused attempts.
    setRetryPauseMs (10000);
    service.fail ({ { "endpoint", "files/links.csv" }, { "mode", "codes" }, { "http_status", 503 } });
    double progress = 0.0;
    std::int64_t total = 0, remaining = 0;
    std::atomic<bool> cancel { false };

    std::thread canceller ([&] {
        while (service.requestsTo ("files/links.csv").isEmpty())
            std::this_thread::sleep_for (std::chrono::milliseconds (10));

        cancel = true;
    });

    const auto result = downloadToMemory (juce::String (service.url ("files/links.csv")), &progress, &total, &remaining,
                                          [&cancel] { return cancel.load(); }, 5, 60000, -1);
    canceller.join();

    EXPECT_EQ (result.data.getSize(), 0u);
    EXPECT_EQ (service.requestsTo ("files/links.csv").size(), 1);
}

TEST_F (DownloadTest, BodyOverTheLimitIsRefusedWithoutFurtherAttempts)
{
    // 64 << 20 is 67108864 bytes; the bodies below are 65 << 20, or 68157440, one mebibyte too
    // long.
    constexpr std::int64_t limit = 64 << 20;
    double progress = 0.0;
    std::int64_t total = 0, remaining = 0;
    const auto never = [] { return false; };

    // With the length announced, the body is turned down before any of it is kept. The announced
    // length is still reported, and one request out of five allowed attempts shows that a body
    // over the limit is not tried again.
    service.fail ({ { "endpoint", "files/links.csv" }, { "mode", "oversize" }, { "bytes", 65 << 20 } });
    const auto announced = downloadToMemory (juce::String (service.url ("files/links.csv")), &progress, &total,
                                             &remaining, never, 5, 60000, limit);
    EXPECT_EQ (announced.data.getSize(), 0u);
    EXPECT_EQ (announced.totalLength, 65 << 20);
    EXPECT_EQ (service.requestsTo ("files/links.csv").size(), 1);

    // The earlier rule has to go before the new one is set, so that the second download meets the
    // variant without a length.
    service.clearFailures();
    service.clearLog();
    // Without an announced length the limit can be applied only while bytes arrive. Some data may
    // be kept, but its size must differ from the reported length so that the caller does not take
    // it for a whole file.
    service.fail ({ { "endpoint", "files/links.csv" }, { "mode", "oversize" }, { "bytes", 65 << 20 }, { "announce", false } });
    const auto received = downloadToMemory (juce::String (service.url ("files/links.csv")), &progress, &total,
                                            &remaining, never, 1, 60000, limit);
    EXPECT_LE (static_cast<std::int64_t> (received.data.getSize()), limit);
    EXPECT_NE (static_cast<std::int64_t> (received.data.getSize()), received.totalLength);
}

// The name is temp_ followed by a number that may be negative, then the extension passed in. No
// failure rule is set here, so fetching the reference afterwards is harmless.
TEST_F (DownloadTest, TempFileGetsAUniqueNameAndTheWholeBody)
{
    std::atomic<double> progress { 0.0 };
    std::atomic<bool> cancel { false };
    std::vector<int> percents;
    const auto path = downloadToTempFile (juce::String (service.url ("files/notes/en.txt")), &progress, &cancel, ".txt",
                                          [&percents] (int percent) { percents.push_back (percent); });

    ASSERT_FALSE (path.empty());
    const std::filesystem::path file (path);
    EXPECT_EQ (file.parent_path(), dataFolder());
    EXPECT_TRUE (std::regex_match (file.filename().string(), std::regex ("temp_-?[0-9]+\\.txt")));
    EXPECT_EQ (readFile (file), referenceBytes ("files/notes/en.txt"));
    EXPECT_EQ (progress.load(), 1.0);
    for (const int percent : percents)
        EXPECT_TRUE (percent >= 0 && percent <= 100);
}

// The rule spoils one transfer, so the first request yields 5000 bytes and the second, made by the
// fallback, the whole file. A single entry in the data folder shows that the fallback wrote to the
// same path and did not leave a second file beside it.
TEST_F (DownloadTest, ShortTransferIsFetchedAgainByTheFallbackIntoTheSamePlace)
{
    const auto expected = referenceBytes ("files/hrtf/hrtf-0001.sofa");
    // Removes the request made for the reference, which would otherwise raise the count at the end
    // from 2 to 3.
    service.clearLog();
    service.fail ({ { "endpoint", "files/hrtf" }, { "mode", "short" }, { "after_bytes", 5000 }, { "times", 1 } });
    std::atomic<double> progress { 0.0 };
    const auto path = downloadToTempFile (juce::String (service.url ("files/hrtf/hrtf-0001.sofa")), &progress, nullptr,
                                          ".exe", {});

    ASSERT_FALSE (path.empty());
    EXPECT_EQ (readFile (path), expected);
    EXPECT_EQ (tempFiles().size(), 1u);
    EXPECT_EQ (service.requestsTo ("files/hrtf/hrtf-0001.sofa").size(), 2);
}

// None of the rules has a "times" limit, so the fallback meets the same failure as the first
// transfer. The outcome must then be an empty path, progress back at zero and an empty data
// folder.
TEST_F (DownloadTest, FailuresLeaveNoFileBehind)
{
    struct Case
    {
        const char* name;
        juce::var rule;
    };

    const std::vector<Case> cases {
        { "short every time", LocalService::object ({ { "mode", "short" }, { "after_bytes", 100 } }) },
        { "error status every time", LocalService::object ({ { "mode", "codes" }, { "http_status", 500 } }) },
        { "dropped every time", LocalService::object ({ { "mode", "drop" } }) },
    };

    for (const auto& c : cases)
    {
        // Drops the rule of the previous case, so that each case is judged on its own.
        service.clearFailures();
        // A juce::var that holds an object shares it when copied. The clone keeps the added
        // endpoint out of the case table.
        auto rule = c.rule.clone();
        rule.getDynamicObject()->setProperty ("endpoint", "files/links.csv");
        service.control ("fail", rule);
        // Starts at 0.5 so that the zero expected afterwards proves a reset and not merely an
        // untouched value.
        std::atomic<double> progress { 0.5 };

        EXPECT_EQ (downloadToTempFile (juce::String (service.url ("files/links.csv")), &progress, nullptr, ".csv", {}), "")
            << c.name;
        EXPECT_EQ (progress.load(), 0.0) << c.name;
        EXPECT_TRUE (tempFiles().empty()) << c.name;
    }
}

// The rule stays in force for the fallback as well, so a path that is not empty shows that the
// fallback accepts a body whose length was not announced.
TEST_F (DownloadTest, NoAnnouncedLengthGoesToTheFallback)
{
    service.fail ({ { "endpoint", "files/links.csv" }, { "mode", "no_length" } });
    const auto path = downloadToTempFile (juce::String (service.url ("files/links.csv")), nullptr, nullptr, ".csv", {});
    ASSERT_FALSE (path.empty());
    service.clearFailures();
    EXPECT_EQ (readFile (path), referenceBytes ("files/links.csv"));
    // Three requests belong to the download itself and one to the reference fetched just above.
    EXPECT_EQ (service.requestsTo ("files/links.csv").size(), 3 + 1);
}

// A cancel is not a failure to recover from: the single request shows that the fallback stayed
// out, and the partial file must be gone. The 20 s stall keeps the transfer open while the
// canceller polls the log.
TEST_F (DownloadTest, CancelledTempDownloadRunsNoFallback)
{
    service.fail ({ { "endpoint", "files/hrtf" }, { "mode", "stall" }, { "after_bytes", 1000 }, { "stall_ms", 20000 } });
    std::atomic<bool> cancel { false };
    std::atomic<double> progress { 0.0 };

    std::thread canceller ([&] {
        // Cancels while the transfer stalls; the minute only guards against a request that never comes.
        const auto giveUp = Clock::now() + std::chrono::minutes (1);
        while (service.requestsTo ("files/hrtf/hrtf-0001.sofa").isEmpty() && Clock::now() < giveUp)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));

        cancel = true;
    });

    const auto path = downloadToTempFile (juce::String (service.url ("files/hrtf/hrtf-0001.sofa")), &progress, &cancel,
                                          ".exe", {});
    canceller.join();

    EXPECT_EQ (path, "");
    EXPECT_EQ (progress.load(), 0.0);
    EXPECT_TRUE (tempFiles().empty());
    EXPECT_EQ (service.requestsTo ("files/hrtf/hrtf-0001.sofa").size(), 1);
}

// A folder cannot be created beneath a regular file, whatever the user's permissions, so this also
// fails as intended when the tests run as root. The variable keeps the blocked path until the next
// SetUp.
TEST_F (DownloadTest, DataFolderThatCannotBeWrittenGivesNoPath)
{
    const auto blocked = dataRoot.path() / "blocked";
    // The unnamed stream closes at the end of the statement, so the file is in place before the
    // variable points to it.
    std::ofstream (blocked) << "a file where the data folder's parent should be";
    setenv ("TESSARY_DATA_ROOT", blocked.c_str(), 1);

    EXPECT_EQ (downloadToTempFile (juce::String (service.url ("files/links.csv")), nullptr, nullptr, ".csv", {}), "");
}

// A short body on every attempt must leave the old content as it was, and a complete one must
// replace it.
TEST_F (DownloadTest, FallbackFetchReplacesAFileOnlyWithACompleteBody)
{
    const auto target = dataRoot.path() / "kept.csv";
    std::ofstream (target) << "previous";

    service.fail ({ { "endpoint", "files/links.csv" }, { "mode", "short" }, { "after_bytes", 10 } });
    EXPECT_FALSE (fetchCompleteFile (service.url ("files/links.csv"), target, 2));
    EXPECT_EQ (readFile (target).toString(), "previous");

    service.clearFailures();
    EXPECT_TRUE (fetchCompleteFile (service.url ("files/links.csv"), target, 2));
    EXPECT_EQ (readFile (target), referenceBytes ("files/links.csv"));
    // The kept file is the sole entry in the root, so neither the failed nor the successful fetch
    // left a partial file next to it. The reference does not disturb the count because it is
    // downloaded into memory.
    EXPECT_EQ (std::distance (std::filesystem::directory_iterator (dataRoot.path()), {}), 1);
}

// The folder "sub" does not exist beforehand, so the write has to create it. In the second half
// "plain" is a file, which makes creating a folder of that name impossible, and the function must
// report that.
TEST (WriteBlockToFile, WritesEveryByteAndReportsAFolderThatCannotBeMade)
{
    test::TemporaryDirectory folder;
    juce::MemoryBlock block;
    // Appends one byte of the counter each time, which on a little-endian machine is the low one,
    // so the values 0 to 255 repeat over 100000 bytes.
    for (int i = 0; i < 100000; ++i)
        block.append (&i, 1);

    const juce::File file ((folder.path() / "sub" / "data.bin").string());
    EXPECT_TRUE (writeBlockToFile (block, file));
    juce::MemoryBlock back;
    file.loadFileAsData (back);
    EXPECT_EQ (back, block);

    std::ofstream (folder.path() / "plain") << "x";
    EXPECT_FALSE (writeBlockToFile (block, juce::File ((folder.path() / "plain" / "data.bin").string())));
}

TEST (UniqueFiles, ConcurrentCallersNeverShareAName)
{
    test::TemporaryDirectory folder;
    // Sized in advance so that the threads write to separate elements and need no lock: thread 2
    // fills 200 to 299, for example. Growing the vector from the threads would break this.
    std::vector<std::filesystem::path> made (400);
    std::vector<std::thread> threads;

    // The index is captured by value because the loop goes on changing t while earlier threads
    // run.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&, t] {
            for (int i = 0; i < 100; ++i)
                made[static_cast<size_t> (t * 100 + i)] = createUniqueFile (folder.path(), "temp_", ".txt");
        });

    for (auto& thread : threads)
        thread.join();

    // The set drops duplicates, so 400 entries mean that no two callers got the same path. The
    // check for an empty path catches a call that returned none, since a single one would still
    // count as distinct.
    std::set<std::filesystem::path> distinct (made.begin(), made.end());
    EXPECT_EQ (distinct.size(), 400u);
    EXPECT_EQ (distinct.count ({}), 0u);
}
} // namespace
} // namespace tessary
