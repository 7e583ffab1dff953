#include "app/MainApplication.h"

#include "app/shell/CommandBodies.h"
#include "app/shell/UserDataSaving.h"
#include "commands/AppCommands.h"
#include "core/AppInfo.h"
#include "flows/FlowHooks.h"
#include "flows/ProfileListHelpers.h"
#include "flows/ReplyHandlers.h"
#include "flows/ResourcesCheck.h"
#include "flows/StatusCheckFlows.h"
#include "localisation/Localisation.h"
#include "platform/system/SystemLocale.h"
#include "state/AppState.h"
#include "state/StateLock.h"
#include "ui/skin/StyleRegistry.h"

#include <KavrelSpatial.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace tessary
{
namespace
{
constexpr const char* logTag = "APP";

struct CommandDescription
{
    juce::CommandID id;
    const char* shortName;
    const char* description;
    const char* category;
};

constexpr CommandDescription commandTable[] = {
    { AppCommandId::ValidateCurrUser, "ValidateCurrUser", "Validate current user", "Main" },
    { AppCommandId::ShowQR, "ShowQR", "Show QR component", "QR" },
    { AppCommandId::CheckDllErrorLog, "CheckDllErrorLog", "Check DLL Error Log", "Main" },
    { AppCommandId::SaveLocalUserData, "SaveLocalUserData", "Save all user data", "Main" },
    { AppCommandId::ClearTempFiles, "ClearTempFiles", "Remove temporary files from program data folder", "Main" },
};

/** How shutdown ended, on standard output beside the version printed at start, for whoever runs the program. */
void reportShutdown (const char* how)
{
    logText (how, logTag);
    std::cout << "Shutdown: " << how << std::endl;
}

void setStateProperty (juce::ValueTree& tree, const juce::Identifier& key, const juce::var& value)
{
    const ScopedStateLock lock;
    tree.setProperty (key, value, nullptr);
}

/** The web-service part of start-up, in its order: onboarding session, software update, then the account's
    profiles, HRTF information and in-app messages. Waits for the service; runs on a worker. */
void bringAccountUpToDate (juce::ValueTree appState, const juce::ValueTree& savedTree)
{
    bool sessionUnknown = false;
    {
        const ScopedStateLock lock;
        sessionUnknown = appState[AppStateKeys::OnboardSessionID] == juce::var (AppStateDefaults::onboardSessionId);
    }

    if (sessionUnknown)
        obtainOnboardSessionId (appState);

    startSoftwareUpdateApplier (appState, runStatusCheck (appState, false, true, false, false));

    checkSoftwareUpdate (appState);

    if (savedTree.isValid() && savedTree.hasProperty (AppStateKeys::ProfileArray))
        setStateProperty (appState, AppStateKeys::ProfileArray, savedTree[AppStateKeys::ProfileArray]);

    const auto accountReply = runStatusCheck (appState, false, false, true, true);
    applyUserHrtfInfo (appState, accountReply);
    applyInAppMessagesInfo (appState, accountReply);
}
} // namespace

MainApplication::MainApplication() : applicationName (tessary::applicationName), appState (createAppState()) {}

MainApplication::~MainApplication() = default;

const juce::String MainApplication::getApplicationName()
{
    return applicationName;
}

const juce::String MainApplication::getApplicationVersion()
{
    return applicationVersion;
}

bool MainApplication::moreThanOneInstanceAllowed()
{
    return true;
}

void MainApplication::printVersion()
{
    std::cout << getApplicationVersion() << std::endl;
}

void MainApplication::initialise (const juce::String&)
{
    printVersion();
    logText (("Initializing Quelt Application v" + getApplicationVersion()).toRawUTF8(), logTag);

    // The environment is read here, before any worker could read it or a library change it under them.
    platform::getSystemLocale();

    getProgramDataFolder().createDirectory();

    termination = std::make_unique<TerminationRequest> ([this] { systemRequestedQuit(); });
    strayChildren = std::make_unique<StrayChildCollection>();

    // Whether the window shows is decided on the message thread, where the framework acts on Ctrl-C before it
    // dispatches anything: a launch that comes while a quit is on its way is declined there. A show posted
    // behind the quit never runs. Either way the launch gets no acknowledgement and waits for this instance
    // to end.
    const auto showForALaunch = [] (InstanceChannel::Reply reply)
    {
        juce::MessageManager::callAsync ([reply = std::move (reply)]
        {
            auto* application = juce::JUCEApplicationBase::getInstance();
            const bool shows = application != nullptr && ! juce::MessageManager::getInstance()->hasStopMessageBeenSent();

            if (shows)
                application->anotherInstanceStarted ({});

            reply (shows);
        });
    };
    instanceChannel = std::make_unique<InstanceChannel> (SingleInstance::getChannelFile(), showForALaunch);

    // The screens have no place for it: whoever runs the program learns why a later launch cannot reach this one.
    if (! instanceChannel->isListening())
        std::cerr << tessary::applicationName << ": a later launch cannot reach this instance: "
                  << instanceChannel->getProblem() << "." << std::endl;

    setTempFileCleanupRequest ([] { postCommand (AppCommandId::ClearTempFiles); });
    postCommand (AppCommandId::ClearTempFiles);

    getProgramDataFile (browserProfileFolderName).deleteRecursively();

    const auto savedTree = makeUserDataFile().load();
    restoreStartupKeys (appState, savedTree);

    workers.start ([tree = appState] { checkResourcesUpdate (tree); });

    restoreProperty (appState, savedTree, AppStateKeys::UILanguage, chooseDefaultLanguage());
    valueTreePropertyChanged (appState, AppStateKeys::UILanguage);

    setStateProperty (appState, AppStateKeys::Visible, true);

    mainWindow = std::make_unique<MainWindow> (getApplicationName(), appState);

    // The window exists, and with it the framework's display and the extensions it uses: from here on what waits
    // on the display's connection is served without waiting for the user's next input.
    displayQueueWatch = std::make_unique<platform::DisplayQueueWatch>();

    {
        const ScopedStateLock lock;
        appState.addListener (this);
    }

    runStartupChecks (savedTree);

    getCommandManager()->registerAllCommandsForTarget (this);
    getCommandManager()->setFirstCommandTarget (this);
}

void MainApplication::runStartupChecks (juce::ValueTree savedTree)
{
    // Each step may wait for the web service up to its time-out: on a worker, the window paints and answers
    // meanwhile. The first screen is chosen once they are done, so that it decides with the profile list known.
    const juce::WeakReference<MainApplication> application (this);

    workers.start ([tree = appState, saved = std::move (savedTree), application]
    {
        bringAccountUpToDate (tree, saved);

        juce::MessageManager::callAsync ([application]
        {
            if (application != nullptr)
                application->finishStartup();
        });
    });
}

void MainApplication::finishStartup()
{
    setViewState (appState, ViewId::account);
    postCommand (AppCommandId::SaveLocalUserData);

    // From here on saves write: the tree holds everything start-up restored and learnt.
    setStateProperty (appState, AppStateKeys::TEMP_TreeIsGrown, true);
}

void MainApplication::shutdown()
{
    logText ("Shutting Down", logTag);

    // No second launch is answered from here on.
    instanceChannel = nullptr;

    {
        const ScopedStateLock lock;
        appState.removeListener (this);
    }

    const bool workersStopped = stopWorkers();

    if (mainWindow != nullptr)
    {
        makeShutdownUserDataFile().save (appState);
        deleteCommandManager();
        mainWindow = nullptr;
    }

    displayQueueWatch = nullptr;

    // Every component that used a style went with the window; the styles go before the framework does.
    StyleRegistry::shutdown();

    // Saved: from here on SIGTERM ends the process at once again.
    termination = nullptr;
    strayChildren = nullptr;

    if (! workersStopped)
    {
        // A worker still waits for the web service. What it writes lives on (it holds the tree), but the
        // process-wide objects it may reach are destroyed when the process ends normally, so end it here:
        // everything worth keeping is saved.
        reportShutdown ("ending with a worker still running");
        std::fflush (nullptr);
        std::_Exit (EXIT_SUCCESS);
    }

    reportShutdown ("every worker joined");
}

bool MainApplication::stopWorkers()
{
    return waitForAllWorkers (workers, workerWaitLimit);
}

void MainApplication::anotherInstanceStarted (const juce::String&)
{
    // A window shown already leaves "Visible" as it was, which changes nothing on the screen.
    setStateProperty (appState, AppStateKeys::Visible, true);

    if (mainWindow != nullptr)
        mainWindow->bringToTheFront();
}

void MainApplication::systemRequestedQuit()
{
    quit();
}

juce::ApplicationCommandTarget* MainApplication::getNextCommandTarget()
{
    return nullptr;
}

void MainApplication::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (const auto& command : commandTable)
        commands.add (command.id);
}

void MainApplication::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    for (const auto& command : commandTable)
        if (command.id == commandID)
            result.setInfo (command.shortName, command.description, command.category, 0);
}

bool MainApplication::perform (const InvocationInfo& info)
{
    switch (info.commandID)
    {
        case AppCommandId::ValidateCurrUser:
            refreshFromStatusCheck (appState, juce::var (juce::String()));
            return true;
        case AppCommandId::ShowQR:
            showQrWhenHrtfsLeft (appState);
            return true;
        case AppCommandId::CheckDllErrorLog:
            checkDllErrorLog (appState);
            return true;
        case AppCommandId::SaveLocalUserData:
            saveLocalUserData();
            return true;
        case AppCommandId::ClearTempFiles:
            clearTempFiles();
            return true;
        default:
            return false;
    }
}

void MainApplication::saveLocalUserData()
{
    makeUserDataFile().save (appState);
}

void MainApplication::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property == AppStateKeys::ProfileArray)
    {
        // The list is written with the state lock held, often by a worker; the save does file and possibly
        // network work, so it runs on the message thread once that lock is free. Before start-up has
        // finished a save writes nothing, and the first save is the one start-up asks for.
        const ScopedStateLock lock;

        if (appState.hasProperty (AppStateKeys::TEMP_TreeIsGrown))
            postCommand (AppCommandId::SaveLocalUserData);
    }
    else if (property == AppStateKeys::UILanguage)
    {
        installTranslation (appState);

        if (mainWindow != nullptr)
            mainWindow->refreshContentTexts();
    }
    else if (property == AppStateKeys::UISkin)
    {
        if (mainWindow != nullptr)
            mainWindow->rebuildContent();
    }
}
} // namespace tessary
