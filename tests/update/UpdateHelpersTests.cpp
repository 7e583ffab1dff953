// The installer-download watchdog, version comparison, the fallback fetch and the verified installer start.
#include "update/DownloadTimer.h"
#include "update/SoftwareUpdater.h"
#include "update/UrlFileDownloader.h"
#include "update/VersionText.h"

#include "service/Downloads.h"
#include "service/ServiceTimeouts.h"

#include "LocalService.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace tessary
{
namespace
{
using test::LocalService;

TEST (VersionText, ComparesPartByPartAsNumbers)
{
    struct Case { const char* a; const char* b; int sign; };
    const std::vector<Case> cases {
        { "2.10.0.0", "2.9.0.0", 1 },
        { "2.9.0.0", "2.10.0.0", -1 },
        { "2.3.0.7", "2.3.0.7", 0 },
        { "2.3", "2.3.0.0", 0 },
        { "2.3.0.1", "2.3", 1 },
        { "10.0", "9.99", 1 },
        { "", "0.0.1", -1 },
        { "2.3.0.7", "2.3.0.10", -1 },
        { "-9223372036854775808", "0", -1 },
        { "9223372036854775808", "0", 0 }, // beyond 64 bits: read as a missing part
        { "2.99999999999999999999", "2.0", 0 },
    };

    for (const auto& c : cases)
    {
        const int result = compareVersionTexts (c.a, c.b);
        // Reduces any result to -1, 0 or 1, so compareVersionTexts is free to return other
        // magnitudes.
        EXPECT_EQ ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }

    EXPECT_EQ (olderVersionText ("2.10.0.0", "2.9.0.0"), "2.9.0.0");
    EXPECT_EQ (olderVersionText ("2.3.0.7", "2.3.0.7"), "2.3.0.7");
}

TEST (DownloadTimerTicks, FlagIsSetOnTheTickAfterTheLimitAndResetClearsIt)
{
    DownloadTimer timer;
    timer.reset();

    // The callback is called directly, so the test needs neither a message loop nor real seconds.
    // Exactly tickLimit calls must not yet raise the flag.
    for (int tick = 0; tick < DownloadTimer::tickLimit; ++tick)
        timer.timerCallback();

    EXPECT_FALSE (timer.hasTimedOut());
    EXPECT_EQ (timer.getTickCount(), DownloadTimer::tickLimit);

    // The call after the limit does three things: it raises the flag, sets the count back to zero
    // and stops the timer. The flag then stays up until reset().
    timer.timerCallback();
    EXPECT_TRUE (timer.hasTimedOut());
    EXPECT_TRUE (timer.getTimedOutFlag()->load());
    EXPECT_EQ (timer.getTickCount(), 0);
    EXPECT_FALSE (timer.isTimerRunning());

    timer.reset();
    EXPECT_FALSE (timer.hasTimedOut());
    EXPECT_EQ (timer.getTickCount(), 0);
    EXPECT_EQ (DownloadTimer::getInstance(), DownloadTimer::getInstance());
}

// Gives each test a local service, its own data folder and a marker path through which a started
// installer reports back. The settings are passed as environment variables, which stay set for the
// process until the next SetUp overwrites them.
class UpdateFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        service.useForThisProcess();
        setenv ("TESSARY_DATA_ROOT", dataRoot.path().c_str(), 1);
        setenv ("TESSARY_INSTALLER_MARKER", marker.c_str(), 1);
        setRequestTimeoutMs (5000);
        setRetryPauseMs (20);
    }

    // Fetches with no progress value and no cancel flag. An empty path means the download failed,
    // so callers check it before going on.
    std::string downloadInstaller()
    {
        return downloadToTempFile (juce::String (service.url ("files/installer.exe")), nullptr, nullptr, ".exe", {});
    }

    /** The lines the test installer wrote, once it has run; empty when it did not run within a few seconds. */
    juce::StringArray waitForInstallerRun (int milliseconds = 10000)
    {
        for (int waited = 0; waited < milliseconds && ! std::filesystem::exists (marker); waited += 20)
            std::this_thread::sleep_for (std::chrono::milliseconds (20));

        juce::StringArray lines;

        // trimEnd removes the last newline, which would otherwise count as an extra empty line and
        // upset the size checks.
        if (std::filesystem::exists (marker))
            lines.addLines (juce::File (marker.string()).loadFileAsString().trimEnd());

        return lines;
    }

    LocalService service;
    test::TemporaryDirectory dataRoot;
    // Has to stay below dataRoot: members are initialised in declaration order, and this one reads
    // the folder's path.
    std::filesystem::path marker = dataRoot.path() / "installer-ran.txt";
};

TEST_F (UpdateFlowTest, SignedInstallerStartsSilentlyFromAPrivateCopyThatIsThenRemoved)
{
    service.set (LocalService::object ({ { "installer_program", TESSARY_INSTALLER_STAND_IN } }));
    const auto path = downloadInstaller();
    ASSERT_FALSE (path.empty());
    ASSERT_TRUE (SoftwareUpdater::getInstance().runInstaller (path));

    const auto lines = waitForInstallerRun();
    // Three argument words, the first being the program name "Shell", and then the target of
    // /proc/self/exe. Linux adds " (deleted)" to that target once the file is gone, so the suffix
    // is stripped below whether or not it is there.
    ASSERT_EQ (lines.size(), 4) << lines.joinIntoString ("|");
    EXPECT_EQ (lines[0], "Shell");
    EXPECT_EQ (lines[1], "/SILENT");
    EXPECT_EQ (lines[2], "/NORESTART");

    // It ran from a copy in a folder of its own, which is gone now; the download is the caller's to remove.
    const std::filesystem::path started (lines[3].upToLastOccurrenceOf (" (deleted)", false, false).toStdString());
    EXPECT_NE (started, std::filesystem::path (path));
    EXPECT_TRUE (started.parent_path().filename().string().starts_with ("tessary-installer-")) << started;
    EXPECT_FALSE (std::filesystem::exists (started.parent_path()));
    EXPECT_TRUE (std::filesystem::exists (path));
}

// The service's default installer is used here, a script. When a script is executed through a
// descriptor, Linux hands its interpreter a /dev/fd name. The open descriptor keeps the contents
// readable after the copy is removed, so it must stay open across the exec.
TEST_F (UpdateFlowTest, AScriptInstallerStillReadsItselfOnceItsCopyIsGone)
{
    const auto path = downloadInstaller();
    ASSERT_FALSE (path.empty());
    ASSERT_TRUE (SoftwareUpdater::getInstance().runInstaller (path));

    // The interpreter names the script by the descriptor it reads it through.
    const auto lines = waitForInstallerRun();
    ASSERT_EQ (lines.size(), 3) << lines.joinIntoString ("|");
    EXPECT_TRUE (lines[0].startsWith ("/dev/fd/")) << lines[0];
    EXPECT_EQ (lines[1], "/SILENT");
    EXPECT_EQ (lines[2], "/NORESTART");
}

TEST_F (UpdateFlowTest, InstallersThatDoNotVerifyAreNeverStarted)
{
    struct Case { const char* name; const char* installer; bool keySetting; };
    // The case without a key has to come last, because the settings file it selects stays in force
    // for the rest of the test.
    const std::vector<Case> cases {
        { "unsigned", "unsigned", true },
        { "signature does not match", "bad_signature", true },
        { "no public key configured", "signed", false },
    };

    for (const auto& c : cases)
    {
        service.set (LocalService::object ({ { "installer", c.installer } }));
        if (! c.keySetting)
        {
            const auto settings = dataRoot.path() / "no-key.conf";
            // The service address is kept and only the key is left out, so the download still
            // works and the refusal comes from runInstaller.
            std::ofstream (settings) << "ServiceUrl = " << service.baseUrl() << "\n";
            setenv ("TESSARY_SETTINGS_FILE", settings.c_str(), 1);
        }

        const auto path = downloadInstaller();
        ASSERT_FALSE (path.empty()) << c.name;
        EXPECT_FALSE (SoftwareUpdater::getInstance().runInstaller (path)) << c.name;
    }

    EXPECT_FALSE (SoftwareUpdater::getInstance().runInstaller ((dataRoot.path() / "missing.exe").string()));
    // One short wait covers all the cases, since any installer that started would write the same
    // marker.
    EXPECT_TRUE (waitForInstallerRun (300).isEmpty());
}

TEST_F (UpdateFlowTest, VerificationRejectsDamagedTrailers)
{
    const auto path = downloadInstaller();
    ASSERT_FALSE (path.empty());
    std::ifstream in (path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<unsigned char> image ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    const auto key = service.updatePublicKeyFile();

    ASSERT_TRUE (SoftwareUpdater::verifySignedImage (image, key).has_value());
    // On success the result is the program without its trailer. The trailer is the signature
    // followed by 12 bytes that begin with the signature's length, low byte first. With a
    // 1000-byte image and a 72-byte signature, 1000 - 12 - 72 leaves 916. Reading one byte is
    // enough only while the signature is shorter than 256 bytes.
    EXPECT_EQ (SoftwareUpdater::verifySignedImage (image, key)->size(), image.size() - 12 - image[image.size() - 12]);

    auto truncated = image;
    // Keeps just the last 10 bytes, fewer than the 12 fixed ones, so there is no complete length
    // to read.
    truncated.erase (truncated.begin(), truncated.end() - 10);
    EXPECT_FALSE (SoftwareUpdater::verifySignedImage (truncated, key).has_value());

    auto hugeLength = image;
    // This is the high byte of the four-byte length. Setting it to 0x7f claims a signature of more
    // than two billion bytes, which must be refused before the length is used to find the
    // program's end.
    hugeLength[image.size() - 9] = 0x7f;
    EXPECT_FALSE (SoftwareUpdater::verifySignedImage (hugeLength, key).has_value());

    auto changedProgram = image;
    // Flips one bit inside the program and leaves the trailer intact, so only the signature check
    // can notice.
    changedProgram[3] ^= 1;
    EXPECT_FALSE (SoftwareUpdater::verifySignedImage (changedProgram, key).has_value());
    EXPECT_FALSE (SoftwareUpdater::verifySignedImage (image, "").has_value());
}

TEST_F (UpdateFlowTest, WatchdogTimeOutCancelsTheInstallerDownloadWithoutFallback)
{
    // The service sends 10 bytes and then stalls for 20 seconds, so the transfer has begun but
    // cannot finish before the ticks run out.
    service.fail ({ { "endpoint", "files/installer.exe" }, { "mode", "stall" }, { "after_bytes", 10 }, { "stall_ms", 20000 } });
    auto& watchdog = *DownloadTimer::getInstance();
    watchdog.reset();

    // Stands in for the message thread that delivers the one-second ticks.
    std::thread ticks ([&watchdog] {
        // The <= gives tickLimit + 1 calls, and it is the last one that raises the flag.
        for (int tick = 0; tick <= DownloadTimer::tickLimit; ++tick)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
            watchdog.timerCallback();
        }
    });

    std::atomic<double> progress { 0.0 };
    const auto path = downloadToTempFile (juce::String (service.url ("files/installer.exe")), &progress,
                                          watchdog.getTimedOutFlag(), ".exe", {});
    // Joined before any check, because the thread still uses the watchdog and a std::thread
    // destroyed while joinable ends the program.
    ticks.join();

    EXPECT_EQ (path, "");
    EXPECT_TRUE (watchdog.hasTimedOut());
    // A single request shows that a cancelled download is neither retried nor passed to the
    // fallback.
    EXPECT_EQ (service.requestsTo ("files/installer.exe").size(), 1);
    // The watchdog is shared by the whole process, so a flag left up would cancel later downloads
    // that use it.
    watchdog.reset();
    EXPECT_FALSE (watchdog.hasTimedOut());
}

TEST_F (UpdateFlowTest, FallbackDownloaderStoresOnlyCompleteBodies)
{
    const auto target = (dataRoot.path() / "notes.txt").string();
    auto& downloader = UrlFileDownloader::getInstance();

    // The shorter endpoint also covers files/notes/en.txt below it. Every attempt gets a body cut
    // off after 5 bytes, so the request count must equal the attempt limit and no partial file may
    // remain.
    service.fail ({ { "endpoint", "files/notes" }, { "mode", "short" }, { "after_bytes", 5 } });
    EXPECT_FALSE (downloader.downloadToFile (service.url ("files/notes/en.txt"), target));
    EXPECT_FALSE (std::filesystem::exists (target));
    EXPECT_EQ (service.requestsTo ("files/notes/en.txt").size(), UrlFileDownloader::attempts);

    // The same target is used again, showing that the failed attempts left nothing that blocks a
    // later success.
    service.clearFailures();
    EXPECT_TRUE (downloader.downloadToFile (service.url ("files/notes/en.txt"), target));
    EXPECT_TRUE (juce::File (target).loadFileAsString().startsWith ("Version: "));

    // Nothing is expected to listen on port 1, so this covers a failed connection, where the case
    // above covers an incomplete body.
    EXPECT_FALSE (downloader.downloadToFile ("https://127.0.0.1:1/none", (dataRoot.path() / "none").string()));
    EXPECT_FALSE (std::filesystem::exists (dataRoot.path() / "none"));
}
} // namespace
} // namespace tessary
