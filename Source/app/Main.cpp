// The entry point of the desktop application: one instance per data folder, then the framework's main loop.
#include "app/LaunchRefusal.h"
#include "app/LaunchRefusalApplication.h"
#include "app/MainApplication.h"
#include "app/shell/SingleInstance.h"
#include "core/AppInfo.h"
#include "platform/x11/NamedDisplay.h"

#include <iostream>
#include <optional>

namespace
{
/** Why this launch does not run, for the application object that shows it: the framework makes that object
    through a plain function. */
std::optional<tessary::LaunchRefusal> refusal;

juce::JUCEApplicationBase* createApplication()
{
    return new tessary::MainApplication();
}

juce::JUCEApplicationBase* createRefusalApplication()
{
    return new tessary::LaunchRefusalApplication (*refusal);
}
} // namespace

int main (int argc, char* argv[])
{
    // The running instance is asked first: a launch that only hands over needs no display of its own, so nothing
    // that DISPLAY names can hold it.
    const tessary::SingleInstance instance;

    // A second launch only has the running instance show its window, then ends.
    if (instance.getOutcome() == tessary::SingleInstance::Outcome::shownRunningInstance)
        return 0;

    // Asked before the framework opens the display, whose opening would wait without end on one that does not
    // answer. A first instance that cannot show its window would hold the data folder for nothing: it ends, and
    // its lock goes with it.
    const auto noWindows = tessary::platform::whyNoWindowCanShow();

    if (instance.isFirstInstance() && noWindows.has_value())
    {
        std::cerr << tessary::applicationName << " does not start: it cannot show its window, as " << *noWindows
                  << "." << std::endl;
        return 1;
    }

    // A launch that neither runs nor reached the running instance says why: on standard error for whoever
    // started it from a terminal, and on the screen for one who started it from the desktop's menu or at login.
    if (! instance.isFirstInstance())
    {
        refusal = tessary::LaunchRefusal::forOutcome (instance.getOutcome(), instance.getProblem());
        std::cerr << refusal->describeForStandardError() << std::endl;

        if (noWindows.has_value())
            return 1;

        juce::JUCEApplicationBase::createInstance = &createRefusalApplication;
        return juce::JUCEApplicationBase::main (argc, (const char**) argv);
    }

    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
