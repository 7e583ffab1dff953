/*
 * Runs a one-second timer that now and then asks the game's plugin module when it last saw sound,
 * and writes or clears a warning in the state tree. startWatching clears the counters,
 * timerCallback decides which ticks lead to check, and check compares the new signal time with the
 * previous one. The tree has to be set first, or the warnings are dropped.
 */
#include "app/shell/AudioChecker.h"

#include "platform/system/ProcessProbe.h"
#include "platform/system/Settings.h"
#include "state/AppKeys.h"
#include "state/StateLock.h"

namespace tessary
{
AudioChecker* AudioChecker::getInstance()
{
    static AudioChecker instance;
    return &instance;
}

AudioChecker::AudioChecker() = default;

AudioChecker::~AudioChecker()
{
    stopTimer();
}

void AudioChecker::loadPluginModule()
{
    // Set before the attempt, so that a failed search is not repeated at every later check.
    moduleSearched = true;

    if (! pluginModule.open (platform::pluginModuleFileName))
    {
        const auto installPath = platform::readSetting ("InstallPath");
        const auto library = platform::readSetting ("Library");

        if (! installPath.empty() && ! library.empty())
            pluginModule.open (installPath + "/" + library);
    }

    enableGetter = reinterpret_cast<EnableGetter> (pluginModule.getFunction ("getTessaryEnable"));
    signalTimeGetter = reinterpret_cast<SignalTimeGetter> (pluginModule.getFunction ("getLastNonZeroSignalTime"));
}

void AudioChecker::setAppState (juce::ValueTree tree)
{
    appState = tree;
}

void AudioChecker::reset()
{
    tickCount = 0;
    lastSignalTime = noSignalTimeYet;
    noAudio = false;
}

void AudioChecker::startWatching()
{
    reset();
    startTimer (tickIntervalMs);
}

void AudioChecker::stopWatching()
{
    stopTimer();
}

void AudioChecker::timerCallback()
{
    // Without a warning, 31 ticks only count up and the 32nd checks. Once noAudio is set every
    // tick checks, so the warning goes about a second after sound returns.
    if (tickCount > checkPeriod || noAudio)
    {
        check();
        tickCount = 0;
    }
    else
    {
        ++tickCount;
    }
}

void AudioChecker::check()
{
    if (! moduleSearched)
        loadPluginModule();

    // A module without the enable export cannot say the personal HRTF is on, so the game counts as inactive.
    const bool active = platform::isProcessRunning (gameProcessName) && enableGetter != nullptr && enableGetter();

    if (! active)
    {
        setWarning ({});
        return;
    }

    if (signalTimeGetter == nullptr)
        return;

    const auto signalTime = signalTimeGetter();
    // After reset the stored time is -2, so a first reading of 500 gives no warning; a second 500
    // does, at tick 64 at the earliest.
    noAudio = (signalTime == lastSignalTime);
    lastSignalTime = signalTime;

    // The raw translation: the screen places the "[more_info_txt]" link that the text carries itself.
    setWarning (noAudio ? juce::translate (LocalisationKeys::no_audio_error_txt) : juce::String());
}

void AudioChecker::setWarning (const juce::String& text)
{
    if (! appState.isValid())
        return;

    const ScopedStateLock lock;
    appState.setProperty (AppStateKeys::TEMP_AudioErrorMessage, text, nullptr);
}
} // namespace tessary
