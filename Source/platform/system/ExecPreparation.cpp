#include "platform/system/ExecPreparation.h"

#include <pthread.h>

namespace tessary::platform
{
void resetSignalsForExec() noexcept
{
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;

    // Every handler goes before any signal is let through: one that waits, blocked, meets its default (a signal
    // whose default is to be ignored is dropped then).
    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP)
            ::sigaction (signal, &defaultAction, nullptr);

    sigset_t none;
    ::sigemptyset (&none);
    ::sigprocmask (SIG_SETMASK, &none, nullptr);
}

SignalsHeldForFork::SignalsHeldForFork() noexcept
{
    sigset_t all;
    ::sigfillset (&all);
    ::pthread_sigmask (SIG_SETMASK, &all, &previous);
}

SignalsHeldForFork::~SignalsHeldForFork()
{
    ::pthread_sigmask (SIG_SETMASK, &previous, nullptr);
}
} // namespace tessary::platform
