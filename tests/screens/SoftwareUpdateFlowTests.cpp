// The download-and-install run behind the update banner and the forced dialog, against the local service:
// which steps reach the screen, in which order, and when the browser takes over.
#include "screens/base/SoftwareUpdateFlow.h"

#include "update/DownloadTimer.h"

#include "ChildProcess.h"
#include "LocalService.h"
#include "ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace tessary;
using namespace tessary::test;

namespace
{
// Fixture that runs the flow with its real services except the installer. The callbacks it hands
// over append to steps, installed and browsed, and a test reads these after running the message
// loop until the flow is idle.
class UpdateFlow : public GuiTest
{
protected:
    LocalService service;
    TemporaryDirectory dataRoot;
    ScopedEnvironment dataFolder { "TESSARY_DATA_ROOT", dataRoot.path().string() };
    // Members are built in declaration order: the folder exists before the variable that names it,
    // and the variable is set before the state is created.
    juce::ValueTree appState = createAppState();

    // Held wherever the callbacks write installed or browsed and wherever the getters below copy
    // them.
    std::mutex lock;
    std::vector<std::string> installed, browsed;
    // What the recording installer answers, provided the file it is given exists.
    bool installerStarts = true;

    /** What the steps did, in order: "downloading", "42%"..., "started", "idle". */
    juce::StringArray steps;

    void SetUp() override
    {
        GuiTest::SetUp();
        // A skip inside the base SetUp returns from that function alone, so this one has to stop
        // by itself.
        if (IsSkipped())
            return;
        service.useForThisProcess();
        // The timer is one object for the whole process, so ticks or a raised flag left by an
        // earlier test would count in this one.
        DownloadTimer::getInstance()->reset();
        // The tests expect this same address in the browser whenever the flow falls back to it.
        writeState (appState, AppStateKeys::SoftwareUpdateURL, juce::String (service.url ("files/installer.exe")));
    }

    void TearDown() override { DownloadTimer::getInstance()->reset(); }

    SoftwareUpdateFlow::Services services()
    {
        auto result = SoftwareUpdateFlow::Services::real();
        result.runInstaller = [this] (const std::string& path)
        {
            const std::scoped_lock guard (lock);
            // Recorded before the answer is worked out, so refused and empty paths show up in the
            // list too.
            installed.push_back (path);
            // As the real updater: nothing starts without a file.
            return installerStarts && juce::File (path).existsAsFile();
        };
        return result;
    }

    // The callbacks are matched by position: start, percent, installer started, browser, idle.
    // Opening the browser goes to browsed and not to steps, so an expected step list does not show
    // it. The callbacks hold the fixture's address, which outlives the flows local to a test.
    SoftwareUpdateFlow::Steps recordingSteps()
    {
        return { [this] { steps.add ("downloading"); },
                 [this] (int percent) { steps.add (SoftwareUpdateFlow::percentText (percent)); },
                 [this] { steps.add ("started"); },
                 [this] (const juce::String& url)
                 {
                     const std::scoped_lock guard (lock);
                     browsed.push_back (url.toStdString());
                 },
                 [this] { steps.add ("idle"); } };
    }

    // Returns false when the limit passes first. The running state is asked of the class, not of
    // one flow, so this also waits for a run whose flow object is already gone.
    bool runToIdle (int limitMs = 20000)
    {
        return dispatchUntil ([&] { return ! SoftwareUpdateFlow::isRunning(); }, limitMs);
    }

    std::vector<std::string> browsedAddresses()
    {
        const std::scoped_lock guard (lock);
        return browsed;
    }

    std::vector<std::string> installedPaths()
    {
        const std::scoped_lock guard (lock);
        return installed;
    }

    // How many percent steps arrive depends on the timing of the transfer, so exact comparisons
    // leave them out.
    juce::StringArray stepsWithoutPercent() const
    {
        juce::StringArray result;
        for (const auto& step : steps)
            if (! step.endsWith ("%"))
                result.add (step);
        return result;
    }
};
} // namespace

TEST (UpdateFlowText, PercentIsTheWholeNumberFollowedByPercentSign)
{
    EXPECT_EQ (SoftwareUpdateFlow::percentText (42), "42%");
    EXPECT_EQ (SoftwareUpdateFlow::percentText (0), "0%");
    EXPECT_EQ (SoftwareUpdateFlow::percentText (100), "100%");
}

// Each kind of flow meets three outcomes: the installer starts, the installer refuses, the
// download fails. The browser is expected in the last two, and "started" only from the forced kind
// with an installer that ran.
TEST_F (UpdateFlow, StateTableAgainstTheService)
{
    struct Case
    {
        const char* name;
        SoftwareUpdateFlow::Kind kind;
        bool downloadFails;
        bool installerStartsCase;
        juce::StringArray expectedSteps;
        bool expectBrowser;
    };

    using Kind = SoftwareUpdateFlow::Kind;
    const Case cases[] = {
        { "banner, installer starts", Kind::banner, false, true, { "downloading", "idle" }, false },
        { "forced, installer starts", Kind::forced, false, true, { "downloading", "started", "idle" }, false },
        { "banner, installer refused", Kind::banner, false, false, { "downloading", "idle" }, true },
        { "forced, installer refused", Kind::forced, false, false, { "downloading", "idle" }, true },
        { "banner, download refused", Kind::banner, true, true, { "downloading", "idle" }, true },
        { "forced, download refused", Kind::forced, true, true, { "downloading", "idle" }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The recordings belong to the fixture and would carry over from the case before. No flow
        // runs here, as that case had to reach idle first.
        steps.clear();
        installed.clear();
        browsed.clear();
        installerStarts = c.installerStartsCase;
        // Drops the 404 of an earlier case before this one decides whether it needs its own.
        service.clearFailures();
        if (c.downloadFails)
            service.fail ({ { "endpoint", "files/installer.exe" }, { "mode", "codes" }, { "http_status", 404 } });

        SoftwareUpdateFlow flow (appState, services());
        ASSERT_TRUE (flow.start (c.kind, recordingSteps()));
        ASSERT_TRUE (runToIdle());

        EXPECT_EQ (stepsWithoutPercent(), c.expectedSteps);
        EXPECT_EQ (browsedAddresses().empty(), ! c.expectBrowser);
        if (c.expectBrowser)
        {
            EXPECT_EQ (browsedAddresses(), std::vector<std::string> { service.url ("files/installer.exe") });
        }

        if (c.downloadFails && c.kind == Kind::banner)
        {
            EXPECT_TRUE (installedPaths().empty()) << "no file: the banner starts nothing";
        }
        // After a 404 the forced kind still calls the installer, with "". No such file exists, so
        // the answer is false although installerStarts is true, and the browser follows.
        if (c.downloadFails && c.kind == Kind::forced)
        {
            EXPECT_EQ (installedPaths(), std::vector<std::string> { "" }) << "the forced dialog tries the empty path";
        }
        // A refusing installer was still handed the downloaded file, so one path is expected
        // whether it started or not.
        if (! c.downloadFails)
        {
            ASSERT_EQ (installedPaths().size(), 1u);
            EXPECT_TRUE (juce::String (installedPaths()[0]).endsWith (".exe"));
        }
        EXPECT_FALSE (DownloadTimer::getInstance()->isTimerRunning());
    }
}

TEST_F (UpdateFlow, ProgressArrivesAsPercentTextsWhileItDownloads)
{
    // A slow transfer: 20 chunks 60 ms apart, so the progress thread reports several values in between.
    service.fail ({ { "endpoint", "files/installer.exe" }, { "mode", "trickle" }, { "chunk_bytes", 64 }, { "interval_ms", 60 } });
    SoftwareUpdateFlow flow (appState, services());
    ASSERT_TRUE (flow.start (SoftwareUpdateFlow::Kind::banner, recordingSteps()));
    ASSERT_TRUE (runToIdle (60000));

    juce::StringArray percents;
    for (const auto& step : steps)
        if (step.endsWith ("%"))
            percents.add (step);

    ASSERT_GE (percents.size(), 3) << steps.joinIntoString (" ");
    // Below any percentage, so a first value of 0 passes. Equal neighbours pass as well; only a
    // step back fails.
    int previous = -1;
    for (const auto& text : percents)
    {
        // Checked on the text because getIntValue stops at the first character that is no digit:
        // "4x%" would read as 4.
        EXPECT_TRUE (text.upToLastOccurrenceOf ("%", false, false).containsOnly ("0123456789")) << text;
        const int value = text.getIntValue();
        EXPECT_GE (value, previous);
        EXPECT_LE (value, 100);
        previous = value;
    }
    EXPECT_EQ (steps[0], "downloading");
    EXPECT_EQ (steps[steps.size() - 1], "idle");
}

// The transfer stalls for 60 s while runToIdle waits 20 s, so reaching idle in time shows that the
// timer's flag ended the download, not the server.
TEST_F (UpdateFlow, TheWatchdogsFortySixthTickEndsTheDownloadInTheBrowser)
{
    service.fail ({ { "endpoint", "files/installer.exe" }, { "mode", "stall" }, { "after_bytes", 100 }, { "stall_ms", 60000 } });
    SoftwareUpdateFlow flow (appState, services());
    ASSERT_TRUE (flow.start (SoftwareUpdateFlow::Kind::forced, recordingSteps()));

    auto& timer = *DownloadTimer::getInstance();
    ASSERT_TRUE (dispatchUntil ([&] { return timer.isTimerRunning(); }));

    // The ticks a minute would bring, without the minute: 45 count, the 46th raises the flag.
    for (int tick = 1; tick <= DownloadTimer::tickLimit; ++tick)
        timer.timerCallback();
    // Gives a flow that gave up one tick early the time to show it before the checks below.
    dispatchUntil ([] { return false; }, 300);
    EXPECT_TRUE (SoftwareUpdateFlow::isRunning()) << "45 ticks are not yet the limit";
    EXPECT_TRUE (browsedAddresses().empty());

    timer.timerCallback();
    ASSERT_TRUE (runToIdle());

    EXPECT_EQ (browsedAddresses(), std::vector<std::string> { service.url ("files/installer.exe") });
    // Unlike after a 404, the forced kind does not try the installer with an empty path when the
    // time runs out.
    EXPECT_TRUE (installedPaths().empty());
    EXPECT_EQ (stepsWithoutPercent(), juce::StringArray ({ "downloading", "idle" }));
    EXPECT_FALSE (timer.hasTimedOut()) << "reset at the end";
}

// The refusal holds across objects: while the banner's flow runs, neither it nor a second flow can
// start. The slow transfer keeps the first run going while the other two starts are tried.
TEST_F (UpdateFlow, ASecondClickWhileADownloadRunsIsIgnoredUntilIdle)
{
    service.fail ({ { "endpoint", "files/installer.exe" }, { "mode", "trickle" }, { "chunk_bytes", 256 }, { "interval_ms", 50 } });
    SoftwareUpdateFlow banner (appState, services());
    SoftwareUpdateFlow forced (appState, services());

    ASSERT_TRUE (banner.start (SoftwareUpdateFlow::Kind::banner, recordingSteps()));
    EXPECT_FALSE (banner.start (SoftwareUpdateFlow::Kind::banner, recordingSteps()));
    EXPECT_FALSE (forced.start (SoftwareUpdateFlow::Kind::forced, recordingSteps()));
    ASSERT_TRUE (runToIdle (60000));

    EXPECT_EQ (installedPaths().size(), 1u);
    // The refused starts left no step behind, not even an "idle" of their own.
    EXPECT_EQ (stepsWithoutPercent(), juce::StringArray ({ "downloading", "idle" }));

    // The same flow object can be started again once idle, and the second run adds its own path.
    EXPECT_TRUE (banner.start (SoftwareUpdateFlow::Kind::banner, recordingSteps()));
    ASSERT_TRUE (runToIdle (60000));
    EXPECT_EQ (installedPaths().size(), 2u);
}

// The download outlives its flow object, which goes at the end of the inner block. What is left of
// the run must end without calling the steps, the installer or the browser.
TEST_F (UpdateFlow, AFlowDestroyedDuringTheDownloadReachesNothingAndOpensNoBrowser)
{
    service.fail ({ { "endpoint", "files/installer.exe" }, { "mode", "stall" }, { "after_bytes", 100 }, { "stall_ms", 60000 } });
    {
        SoftwareUpdateFlow flow (appState, services());
        ASSERT_TRUE (flow.start (SoftwareUpdateFlow::Kind::banner, recordingSteps()));
        ASSERT_TRUE (dispatchUntil ([&] { return DownloadTimer::getInstance()->isTimerRunning(); }));
        // Lets the first step arrive before the list is copied, so it cannot be mistaken for one
        // that came after the flow was destroyed.
        dispatchUntil ([&] { return steps.contains ("downloading"); });
    }
    const auto stepsBefore = steps;

    // Counting from 0 up to and including the limit gives one tick more than the limit, which
    // raises the flag and ends the stalled download.
    for (int tick = 0; tick <= DownloadTimer::tickLimit; ++tick)
        DownloadTimer::getInstance()->timerCallback();
    ASSERT_TRUE (runToIdle());

    // Not even "idle" is added, though the run has ended.
    EXPECT_EQ (steps, stepsBefore);
    EXPECT_TRUE (browsedAddresses().empty());
    EXPECT_TRUE (installedPaths().empty());
}

TEST_F (UpdateFlow, TheRealUpdaterStartsOnlyTheSignedInstallerSilently)
{
    const auto marker = dataRoot.path() / "installer-ran.txt";
    ScopedEnvironment markerVariable { "TESSARY_INSTALLER_MARKER", marker.string() };

    // The refused installer comes first: the marker stays on disk once the signed one has run, and
    // the check that it is absent would then fail.
    for (const char* kind : { "bad_signature", "signed" })
    {
        SCOPED_TRACE (kind);
        service.set (LocalService::object ({ { "installer", kind } }));
        browsed.clear();
        steps.clear();

        auto real = services();
        // Puts the real installer call back in place of the recording one, so installed stays
        // empty in this test.
        real.runInstaller = SoftwareUpdateFlow::Services::real().runInstaller;
        SoftwareUpdateFlow flow (appState, real);
        // The forced kind is used because it reports "started"; the banner does not.
        ASSERT_TRUE (flow.start (SoftwareUpdateFlow::Kind::forced, recordingSteps()));
        ASSERT_TRUE (runToIdle());

        if (juce::String (kind) == "signed")
        {
            EXPECT_TRUE (browsedAddresses().empty());
            EXPECT_TRUE (stepsWithoutPercent().contains ("started"));
            // The installer runs as a process of its own, so the flow may be idle before the
            // marker is written.
            ASSERT_TRUE (eventually ([&] { return std::filesystem::exists (marker); }, std::chrono::seconds (10)));
            std::ifstream in (marker);
            std::string program, first, second;
            // The marker's first line is read just to get past it; the arguments follow, one to a
            // line.
            std::getline (in, program);
            std::getline (in, first);
            std::getline (in, second);
            EXPECT_EQ (first, "/SILENT");
            EXPECT_EQ (second, "/NORESTART");
        }
        else
        {
            EXPECT_EQ (browsedAddresses().size(), 1u);
            EXPECT_FALSE (std::filesystem::exists (marker));
        }
    }
}
