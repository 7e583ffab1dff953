/*
 * Puts signal handling back to its defaults; actions go first, so a pending signal unblocked
 * afterwards cannot reach an inherited handler.
 */
#include "platform/ExecPreparation.h"

#include <csignal>

namespace tessary::platform
{
void resetSignalsForExec() noexcept
{
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;

    // The system refuses to change the action of SIGKILL and SIGSTOP.
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP)
            ::sigaction (signal, &defaultAction, nullptr);

    sigset_t none;
    ::sigemptyset (&none);
    ::sigprocmask (SIG_SETMASK, &none, nullptr);
}
} // namespace tessary::platform
