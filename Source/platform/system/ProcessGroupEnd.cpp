#include "platform/system/ProcessGroupEnd.h"

#include <csignal>
#include <initializer_list>
#include <sys/prctl.h>
#include <unistd.h>

namespace tessary::platform
{
namespace
{
void endGroup (int)
{
    ::kill (0, SIGKILL);
}
} // namespace

bool endOwnGroupWithParent()
{
    // Ending "this process's group" from anywhere else would end the group of whoever started it.
    if (::getpgrp() != ::getpid())
        return false;

    struct sigaction action {};
    action.sa_handler = endGroup;
    ::sigemptyset (&action.sa_mask);

    for (const auto signal : { SIGTERM, SIGINT, SIGHUP })
        ::sigaction (signal, &action, nullptr);

    // Replaces the parent-death signal that the process was started with, which ends it alone; until this, that
    // one holds, and the group has nothing in it yet.
    ::prctl (PR_SET_PDEATHSIG, SIGTERM);
    return true;
}
} // namespace tessary::platform
