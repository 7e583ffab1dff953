// The entry point of the desktop application: one instance per data folder, then the framework's main loop.
#include "app/MainApplication.h"
#include "app/shell/SingleInstance.h"

namespace
{
juce::JUCEApplicationBase* createApplication()
{
    return new tessary::MainApplication();
}
} // namespace

int main (int argc, char* argv[])
{
    tessary::SingleInstance instance;

    // A second launch only asks the running instance to show its window, then ends.
    if (! instance.isFirstInstance())
    {
        tessary::SingleInstance::askRunningInstanceToShow();
        return 0;
    }

    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
