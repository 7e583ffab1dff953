// The entry point of the desktop application: one instance per data folder, then the framework's main loop.
#include "app/MainApplication.h"
#include "app/shell/SingleInstance.h"
#include "platform/ProcessLifetime.h"

#include <cstring>

namespace
{
/** The argument with which the framework starts this same program again as the embedded browser's process. */
constexpr const char* browserProcessArgument = "--juce-gtkwebkitfork-child";

juce::JUCEApplicationBase* createApplication()
{
    return new tessary::MainApplication();
}
} // namespace

int main (int argc, char* argv[])
{
    // The browser's process is this program started again by the running instance: it is no second launch,
    // and it must not outlive the instance that started it.
    if (argc >= 2 && std::strcmp (argv[1], browserProcessArgument) == 0)
    {
        tessary::platform::endWithParentProcess();
        return juce::JUCEApplicationBase::main (argc, (const char**) argv);
    }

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
