#pragma once

#include "app/LaunchRefusal.h"
#include "app/LaunchRefusalWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tessary
{
/** The application object of a launch that does not run: it shows the user why (LaunchRefusalWindow) in the
    interface language, chosen as the application chooses it at its start, and ends with exit code 1 once the
    user has closed the window; without a display it ends at once, also with 1. Message thread. */
class LaunchRefusalApplication : public juce::JUCEApplication
{
public:
    explicit LaunchRefusalApplication (LaunchRefusal refusal);
    ~LaunchRefusalApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;

    /** True: the running instance holds this data folder, and the framework's own check would use one lock
        for the whole machine. */
    bool moreThanOneInstanceAllowed() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;

private:
    LaunchRefusal refusal;
    juce::ValueTree appState;
    std::unique_ptr<LaunchRefusalWindow> window;
};
} // namespace tessary
