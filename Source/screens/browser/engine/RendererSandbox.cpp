#include "screens/browser/engine/RendererSandbox.h"

#include "platform/system/ProcessLauncher.h"

#include <cstdlib>
#include <string_view>

namespace tessary
{
namespace
{
constexpr int missingProgramStatus = 127;
} // namespace

int RendererSandbox::tryOut()
{
    // The namespaces that WebKit asks for its renderer, and a root that holds the program run inside.
    auto watch = platform::launchWatchedFromSearchPath (program, { "--unshare-pid", "--unshare-ipc", "--unshare-uts",
                                                                   "--unshare-net", "--ro-bind", "/", "/", "--proc",
                                                                   "/proc", "--dev", "/dev", "--", "/bin/true" });

    if (! watch.has_value())
        return missingProgramStatus;

    const platform::StoppableWait never;
    const auto end = watch->waitForEnd (never);

    if (! end.has_value() || ! end->exited)
        return missingProgramStatus;

    return end->status;
}

bool RendererSandbox::isTurnedOff()
{
    const auto* value = std::getenv (offVariable);
    return value != nullptr && std::string_view (value) != "0";
}

std::string RendererSandbox::describeFailure (int status)
{
    const std::string reason = status == missingProgramStatus ? std::string (program) + " is not installed"
                                                              : std::string (program) + " could not make it (exit status "
                                                                    + std::to_string (status) + ", its reason above)";

    return "tessary-browser-engine: pages are not shown: their renderer runs in WebKit's sandbox, and " + reason
           + ". To show pages without the sandbox, at your own risk, start the application with " + offVariable
           + "=1.\n";
}

std::string RendererSandbox::describeTurnedOff()
{
    return std::string ("tessary-browser-engine: ") + offVariable + " is set: pages run without WebKit's sandbox.\n";
}
} // namespace tessary
