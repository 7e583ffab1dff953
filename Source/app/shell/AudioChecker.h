#pragma once

#include "platform/system/DynamicLibrary.h"
#include "screens/account/GameAudioMonitor.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <cstdint>

namespace tessary
{
/** Watches, while the account screen is visible, whether the game's audio plugin still receives sound, and
    puts the localised no-audio warning into "TEMP_AudioErrorMessage" when it does not.

    At its first check it loads the plugin module (libKavrelSpatial.so by name, else the file the "InstallPath"
    and "Library" settings name) and from then on reads the cross-process status block through its exports.
    The game counts as active when a process "zorva_dx11.exe" runs and the module reports the personal HRTF as
    enabled; then two checks that read the same last-signal time in a row mean no audio.

    The application gives it the state with setAppState and hands it to the account screen, which starts a
    watching period (reset() and the timer at tickIntervalMs) each time it shows and stops the timer when it
    hides. Message thread only. */
class AudioChecker : public juce::Timer, public GameAudioMonitor
{
public:
    static constexpr const char* gameProcessName = "zorva_dx11.exe";
    static constexpr int tickIntervalMs = 1000;
    /** Ticks that must have passed before the next check (the first check after reset runs on tick 32). */
    static constexpr int checkPeriod = 30;
    static constexpr std::int64_t noSignalTimeYet = -2;

    /** The one monitor of the process, created on first use. */
    static AudioChecker* getInstance();

    /** Loads nothing yet: the account screen makes the monitor while the window is built, before it first
        paints, and loading the module takes a while. */
    AudioChecker();
    ~AudioChecker() override;

    /** The tree the warning is written into. */
    void setAppState (juce::ValueTree tree);

    /** Starts a visible period afresh: tick count 0, last signal time -2, no-audio state cleared. */
    void reset();

    /** One tick: checks when more than checkPeriod ticks have passed or the last check found no audio. */
    void timerCallback() override;

    void startWatching() override;
    void stopWatching() override;

    bool isModuleLoaded() const noexcept { return pluginModule.isOpen(); }
    bool hasSignalTimeGetter() const noexcept { return signalTimeGetter != nullptr; }
    bool isReportingNoAudio() const noexcept { return noAudio; }

private:
    using EnableGetter = bool (*)();
    using SignalTimeGetter = std::int64_t (*)();

    juce::ValueTree appState;
    platform::DynamicLibrary pluginModule;
    EnableGetter enableGetter = nullptr;
    SignalTimeGetter signalTimeGetter = nullptr;
    std::int64_t lastSignalTime = noSignalTimeYet;
    int tickCount = 0;
    bool noAudio = false;
    bool moduleSearched = false;

    void loadPluginModule();
    void check();
    void setWarning (const juce::String& text);

    JUCE_DECLARE_NON_COPYABLE (AudioChecker)
};
} // namespace tessary
