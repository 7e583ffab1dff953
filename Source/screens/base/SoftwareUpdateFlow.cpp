#include "screens/base/SoftwareUpdateFlow.h"

#include "flows/FlowHooks.h"
#include "service/Downloads.h"
#include "state/AppKeys.h"
#include "state/StateLock.h"
#include "update/DownloadTimer.h"
#include "update/SoftwareUpdater.h"

namespace tessary
{
namespace
{
std::atomic<bool> runInProgress { false };

constexpr const char* installerExtension = ".exe";
} // namespace

/** What a run's worker and its posted steps share with the flow: whether the flow (and so its screen) still
    exists, and the steps. The steps are used on the message thread only. */
struct SoftwareUpdateFlow::Shared
{
    std::atomic<bool> alive { true };
    Steps steps;
    std::atomic<double> progress { 0.0 };

    /** Runs `step` of the current run later on the message thread, unless the flow is gone by then. */
    static void post (const std::shared_ptr<Shared>& shared, std::function<void (Steps&)> step)
    {
        juce::MessageManager::callAsync ([shared, step = std::move (step)]
        {
            if (shared->alive)
                step (shared->steps);
        });
    }
};

SoftwareUpdateFlow::Services SoftwareUpdateFlow::Services::real()
{
    Services services;
    services.download = [] (const juce::String& url, std::atomic<double>* progress, const std::atomic<bool>* cancel,
                            const std::function<void (int)>& onPercent)
    { return downloadToTempFile (url, progress, cancel, installerExtension, onPercent); };
    services.runInstaller = [] (const std::string& path) { return SoftwareUpdater::getInstance().runInstaller (path); };
    return services;
}

SoftwareUpdateFlow::SoftwareUpdateFlow (juce::ValueTree tree, Services servicesToUse)
    : appState (std::move (tree)), services (std::move (servicesToUse)), shared (std::make_shared<Shared>())
{
}

SoftwareUpdateFlow::~SoftwareUpdateFlow()
{
    JUCE_ASSERT_MESSAGE_THREAD
    shared->alive = false;
    shared->steps = {};
}

bool SoftwareUpdateFlow::isRunning() noexcept
{
    return runInProgress.load();
}

juce::String SoftwareUpdateFlow::percentText (int percent)
{
    return juce::String (percent) + "%";
}

bool SoftwareUpdateFlow::start (Kind kind, Steps steps)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (runInProgress.exchange (true))
        return false;

    // A new run of this flow: steps that an earlier run posted and that have not run yet belong to it.
    shared->alive = false;
    shared = std::make_shared<Shared>();
    shared->steps = std::move (steps);

    Shared::post (shared, [] (Steps& s) { if (s.enterDownloading) s.enterDownloading(); });
    startDetachedFlowWorker ([sharedState = shared, servicesCopy = services, tree = appState, kind]
                             { runWorker (sharedState, servicesCopy, tree, kind); });
    return true;
}

void SoftwareUpdateFlow::runWorker (std::shared_ptr<Shared> shared, Services services, juce::ValueTree appState,
                                    Kind kind)
{
    auto& timer = *DownloadTimer::getInstance();
    timer.reset();
    timer.startTimer (DownloadTimer::tickIntervalMs);
    shared->progress = 0.0;

    juce::String url;
    {
        const ScopedStateLock lock;
        url = appState[AppStateKeys::SoftwareUpdateURL].toString();
    }

    const auto path = services.download (url, &shared->progress, timer.getTimedOutFlag(), [shared] (int percent)
    {
        Shared::post (shared, [percent] (Steps& s) { if (s.showPercent) s.showPercent (percent); });
    });

    bool started = false;

    if (! timer.hasTimedOut() && (kind == Kind::forced || juce::File (path).existsAsFile()))
        started = services.runInstaller (path);

    if (started && kind == Kind::forced)
        Shared::post (shared, [] (Steps& s) { if (s.installerStarted) s.installerStarted(); });
    else if (! started)
        Shared::post (shared, [url] (Steps& s) { if (s.openInBrowser) s.openInBrowser (url); });

    // The end step frees the flow for the next run even when the screen has gone meanwhile.
    juce::MessageManager::callAsync ([shared]
    {
        if (shared->alive && shared->steps.returnToIdle)
            shared->steps.returnToIdle();
        runInProgress = false;
    });

    timer.reset();
}
} // namespace tessary
