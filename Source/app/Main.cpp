// The entry point of the desktop application.
#include "app/MainWindow.h"
#include "core/AppInfo.h"

#include <memory>

namespace tessary
{
class MainApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return applicationName; }
    const juce::String getApplicationVersion() override { return applicationVersion; }
    bool moreThanOneInstanceAllowed() override { return false; }

    void initialise (const juce::String&) override { mainWindow = std::make_unique<MainWindow>(); }
    void shutdown() override { mainWindow = nullptr; }
    void systemRequestedQuit() override { quit(); }

private:
    std::unique_ptr<MainWindow> mainWindow;
};
} // namespace tessary

START_JUCE_APPLICATION (tessary::MainApplication)
