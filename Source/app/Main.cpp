// The entry point of the desktop application: one instance per data folder, then the framework's main loop.
#include "app/MainApplication.h"
#include "app/shell/SingleInstance.h"
#include "core/AppInfo.h"
#include "platform/ProcessLifetime.h"

#include <cstring>
#include <iostream>

namespace
{
/** The argument with which the framework starts this same program again as the embedded browser's process. */
constexpr const char* browserProcessArgument = "--juce-gtkwebkitfork-child";

juce::JUCEApplicationBase* createApplication()
{
    return new tessary::MainApplication();
}

/** Why a launch that neither runs nor reached the running instance ends, for the user who sees nothing start. */
juce::String describeRefusal (tessary::SingleInstance::Outcome outcome)
{
    const juce::String start = juce::String (tessary::applicationName) + " does not start: ";

    if (outcome == tessary::SingleInstance::Outcome::lockUnusable)
        return start + "its instance lock " + tessary::SingleInstance::getLockFile().getFullPathName()
             + " cannot be used (it must be a plain file of this user's own, in a folder this user can write),"
               " and no running instance answered.";

    return start + "another instance runs on the data folder " + tessary::getProgramDataFolder().getFullPathName()
         + " and did not answer within " + juce::String (tessary::SingleInstance::handOverLimit.count() / 1000) + " s.";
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

    const tessary::SingleInstance instance;

    // A second launch only has the running instance show its window, then ends.
    if (instance.getOutcome() == tessary::SingleInstance::Outcome::shownRunningInstance)
        return 0;

    if (! instance.isFirstInstance())
    {
        std::cerr << describeRefusal (instance.getOutcome()) << std::endl;
        return 1;
    }

    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
