#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace tessary
{
/** The download-and-install run behind the update banner and the forced-update dialog.

    A run posts its start step, then a worker resets and starts the download watchdog (DownloadTimer), fetches
    "SoftwareUpdateURL" into a temporary ".exe" file while the progress in whole percent is posted to the
    screen, and starts the installer (whose signature the updater checks). When the watchdog fired, the
    download failed or the installer did not start, the screen is given the download address to open in the
    browser instead. Finally the end step is posted and the watchdog reset.

    Only one run exists in the process at a time (the watchdog is process-wide): start() while one runs is
    ignored. Every posted step checks that the flow still exists before it touches the screen, so a screen
    destroyed during a download (the application quitting) is never reached.

    @code
    updateFlow.start (SoftwareUpdateFlow::Kind::banner, { [this] { ... }, [this] (int percent) { ... }, {}, [this] { ... } });
    @endcode

    start and the destructor: message thread. The steps run on the message thread. */
class SoftwareUpdateFlow
{
public:
    /** The banner checks that the downloaded file exists before starting it; the forced dialog hides itself
        once the installer runs. */
    enum class Kind
    {
        banner,
        forced
    };

    /** What a run does to the screen; every step runs on the message thread, in this order. */
    struct Steps
    {
        std::function<void()> enterDownloading;
        std::function<void (int percent)> showPercent;
        std::function<void()> installerStarted;
        std::function<void (const juce::String& url)> openInBrowser;
        std::function<void()> returnToIdle;
    };

    /** The outside world a run's worker uses. */
    struct Services
    {
        std::function<std::string (const juce::String& url, std::atomic<double>* progress,
                                   const std::atomic<bool>* cancel, const std::function<void (int)>& onPercent)>
            download;
        std::function<bool (const std::string& path)> runInstaller;

        /** The service client's download and the signature-checking updater. */
        static Services real();
    };

    SoftwareUpdateFlow (juce::ValueTree appState, Services services);

    /** Posted steps that have not run yet do nothing from here on; a running worker finishes on its own. */
    ~SoftwareUpdateFlow();

    SoftwareUpdateFlow (const SoftwareUpdateFlow&) = delete;
    SoftwareUpdateFlow& operator= (const SoftwareUpdateFlow&) = delete;

    /** Posts the start step and starts the worker. False (and nothing happens) while a run, of this flow or
        of another, has not reached its end step. Message thread. */
    bool start (Kind kind, Steps steps);

    /** True from an accepted start() until its end step has run. Any thread. */
    static bool isRunning() noexcept;

    /** The text the status shows for `percent`: the whole number followed by "%". */
    static juce::String percentText (int percent);

private:
    struct Shared;

    juce::ValueTree appState;
    Services services;
    std::shared_ptr<Shared> shared;

    static void runWorker (std::shared_ptr<Shared> shared, Services services, juce::ValueTree appState, Kind kind);
};
} // namespace tessary
