#pragma once

#include "app/MainWindow.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/StrayChildCollection.h"
#include "app/shell/TerminationRequest.h"
#include "app/shell/WorkerThreads.h"
#include "platform/x11/QueuedDisplayEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <memory>

namespace tessary
{
/** The application object: builds `appState` from the saved user data and the defaults, picks the interface
    language, opens the main window, brings the account up to date with the web service, serves the five
    application commands, and saves and tears everything down at shutdown. Message thread, except where a
    function says otherwise.

    Shutdown waits (at most workerWaitLimit in all) for the workers that start-up and the flows started; when one
    is still running then, the process ends right after the save and the window, so that no worker meets a
    destroyed object. Either way it says on standard output which end it took ("Shutdown: ..."). */
class MainApplication : public juce::JUCEApplication, public juce::ValueTree::Listener
{
public:
    /** How long shutdown waits for all running workers together (their web-service requests time out far
        later). */
    static constexpr std::chrono::milliseconds workerWaitLimit { 3000 };

    MainApplication();
    ~MainApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;

    /** True: the entry point has already made sure this is the only instance for the data folder (see
        SingleInstance); the framework's own check would use one lock for the whole machine. */
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;

    /** A second launch: the window shows itself ("Visible" becomes true) and comes to the front, with the focus, on
        the user's desktop: covered or elsewhere, it is what the user asked to see. */
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    /** Writes the version and a line end to standard output. */
    void printVersion();

    /** Saves `appState` into the user-data file (nothing before start-up has finished). Message thread. */
    void saveLocalUserData();

    /** The post-window start-up: the onboarding session, software-update and account checks on a worker, then,
        back on the message thread, the first screen and the first save (finishStartup). Returns at once. */
    void runStartupChecks (juce::ValueTree savedTree);

    juce::ValueTree getAppState() const { return appState; }
    MainWindow* getMainWindow() const noexcept { return mainWindow.get(); }

private:
    juce::String applicationName;
    juce::ValueTree appState;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<platform::DisplayQueueWatch> displayQueueWatch;
    std::unique_ptr<InstanceChannel> instanceChannel;
    std::unique_ptr<TerminationRequest> termination;
    std::unique_ptr<StrayChildCollection> strayChildren;
    WorkerThreads workers;

    bool stopWorkers();
    void finishStartup();

    JUCE_DECLARE_WEAK_REFERENCEABLE (MainApplication)
};
} // namespace tessary
