// The game-audio monitor against a real process named like the game, the real plugin module loaded the way
// the application loads it, and the real cross-process status block.
#include "app/shell/AudioChecker.h"
#include "library/status/SharedAudioStatus.h"
#include "localisation/Localisation.h"
#include "platform/system/ProcessProbe.h"
#include "state/AppKeys.h"
#include "state/AppState.h"

#include "ChildProcess.h"
#include "ScopedEnvironment.h"
#include "TemporaryDirectory.h"
#include "UniqueName.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

using namespace tessary;
using tessary::test::ChildProcess;
using tessary::test::eventually;
using tessary::test::ScopedEnvironment;
using tessary::test::TemporaryDirectory;

namespace
{
const juce::String unset = "<unset>";

/** The English warning exactly as the translation file holds it, bracket part included. */
juce::String englishNoAudioText()
{
    std::ifstream file (TESSARY_ENGLISH_TRANSLATION);
    for (std::string line; std::getline (file, line);)
        if (line.rfind ("\"no_audio_error_txt\" = \"", 0) == 0)
            return juce::String (line).fromFirstOccurrenceOf ("= \"", false, false).trimEnd().dropLastCharacters (1);
    return "<missing>";
}

class GameAudioMonitorTest : public ::testing::Test
{
protected:
    TemporaryDirectory folder;
    ScopedEnvironment block { "TESSARY_SHARED_STATUS_NAME", tessary::test::makeUniqueName ("/tessary-audio-") };
    ScopedEnvironment settings { "TESSARY_SETTINGS_FILE", (folder.path() / "settings.conf").string() };
    juce::ValueTree appState = createAppState();

    void SetUp() override
    {
        std::ofstream (folder.path() / "settings.conf") << "InstallPath = " << TESSARY_PLUGIN_MODULE_DIR << "\n"
                                                         << "Library = libKavrelSpatial.so\n";
        installTranslation (LanguageId::english);
        library::setTessaryEnable (true);
        setSignalTime (1000);
    }

    static void setSignalTime (std::int64_t milliseconds)
    {
        library::getSharedAudioStatus().lastNonZeroSignalTimeMs.store (milliseconds);
    }

    std::unique_ptr<ChildProcess> startGame (const std::string& name)
    {
        const auto program = folder.path() / name;
        if (! std::filesystem::exists (program))
            std::filesystem::copy_file ("/bin/sleep", program);
        auto game = std::make_unique<ChildProcess> (program.string(), std::vector<std::string> { "60" });

        // The spawn returns before the kernel has given the child its new name.
        EXPECT_TRUE (eventually ([&] { return platform::isProcessRunning (name); }, std::chrono::seconds (10)))
            << name << " never showed up";
        return game;
    }

    juce::String warning() const { return appState[AppStateKeys::TEMP_AudioErrorMessage].toString(); }
    void clearWarning() { appState.setProperty (AppStateKeys::TEMP_AudioErrorMessage, unset, nullptr); }

    static void tick (AudioChecker& checker, int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            checker.timerCallback();
    }
};
} // namespace

TEST_F (GameAudioMonitorTest, WarnsWhileTheRunningGameReceivesNoSignal)
{
    const auto noAudioText = englishNoAudioText();
    ASSERT_TRUE (noAudioText.endsWith ("[more_info_txt]"));

    AudioChecker checker;
    checker.setAppState (appState);

    auto game = startGame (AudioChecker::gameProcessName);

    // The first check runs on the 32nd tick after reset and finds a new time. The module is loaded by that
    // check, not before: the monitor is made while the window is built.
    checker.reset();
    clearWarning();
    tick (checker, 31);
    EXPECT_EQ (warning(), unset);
    EXPECT_FALSE (checker.isModuleLoaded());
    tick (checker, 1);
    EXPECT_EQ (warning(), "");
    ASSERT_TRUE (checker.isModuleLoaded()) << "found through the InstallPath and Library settings";
    ASSERT_TRUE (checker.hasSignalTimeGetter());

    // The same time at the next check: no audio.
    clearWarning();
    tick (checker, 31);
    EXPECT_EQ (warning(), unset);
    tick (checker, 1);
    EXPECT_EQ (warning(), noAudioText);
    EXPECT_TRUE (checker.isReportingNoAudio());

    // While no audio is reported every tick checks; a new signal clears the warning at once.
    setSignalTime (2000);
    tick (checker, 1);
    EXPECT_EQ (warning(), "");
    EXPECT_FALSE (checker.isReportingNoAudio());

    // Back to a check every 32 ticks.
    clearWarning();
    tick (checker, 31);
    EXPECT_EQ (warning(), unset);
    tick (checker, 1);
    EXPECT_EQ (warning(), noAudioText);

    // The personal HRTF switched off: not active, so no warning, though the no-audio state stays.
    library::setTessaryEnable (false);
    tick (checker, 1);
    EXPECT_EQ (warning(), "");
    EXPECT_TRUE (checker.isReportingNoAudio());
    library::setTessaryEnable (true);

    // The game's name matches in any letter case.
    game.reset();
    auto shoutingGame = startGame ("ZORVA_DX11.EXE");
    tick (checker, 1);
    EXPECT_EQ (warning(), noAudioText);

    // The game gone: the warning is cleared (unless another test runs a program of that name meanwhile).
    shoutingGame.reset();
    clearWarning();
    tick (checker, 1);
    if (! platform::isProcessRunning (AudioChecker::gameProcessName))
    {
        EXPECT_EQ (warning(), "");
    }
}

TEST_F (GameAudioMonitorTest, APluginReportingExactlyMinusTwoWarnsAtTheFirstCheck)
{
    AudioChecker checker;
    checker.setAppState (appState);
    auto game = startGame (AudioChecker::gameProcessName);
    setSignalTime (AudioChecker::noSignalTimeYet);

    checker.reset();
    tick (checker, 32);
    EXPECT_EQ (warning(), englishNoAudioText());
}

TEST_F (GameAudioMonitorTest, WithoutThePluginModuleItNeverWarns)
{
    std::ofstream (folder.path() / "settings.conf") << "InstallPath = " << folder.path().string() << "\n"
                                                     << "Library = libKavrelSpatial.so\n";
    AudioChecker checker;
    checker.setAppState (appState);
    auto game = startGame (AudioChecker::gameProcessName);

    checker.reset();
    clearWarning();
    tick (checker, 100);
    EXPECT_EQ (warning(), "");
    EXPECT_FALSE (checker.isModuleLoaded());
}

TEST_F (GameAudioMonitorTest, WatchingStartsAFreshPeriodAndStoppingEndsTheTicks)
{
    const juce::ScopedJuceInitialiser_GUI messageManager;
    AudioChecker checker;
    GameAudioMonitor& monitor = checker;
    monitor.startWatching();
    EXPECT_TRUE (checker.isTimerRunning());
    EXPECT_EQ (checker.getTimerInterval(), AudioChecker::tickIntervalMs);
    EXPECT_FALSE (checker.isReportingNoAudio());
    monitor.stopWatching();
    EXPECT_FALSE (checker.isTimerRunning());
}
