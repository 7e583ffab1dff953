#include "platform/ProcessLifetime.h"

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

namespace tessary::platform
{
void endWithParentProcess()
{
    const pid_t parent = getppid();
    prctl (PR_SET_PDEATHSIG, SIGTERM);

    // The parent may have gone before the request was made; the process was then handed to another one.
    if (getppid() != parent)
        std::raise (SIGTERM);
}
} // namespace tessary::platform
