#pragma once

#include <csignal>

namespace tessary::platform
{
/** Gives the calling process every signal's default action and an empty signal mask, as a program expects to
    start with: the framework's process blocks or ignores some of them, and both survive an exec. Only
    async-signal-safe calls, for the time between fork and exec. */
void resetSignalsForExec() noexcept;

/** Blocks every signal of the calling thread while it exists, around a fork: the child starts with them all
    blocked, so that none of this process's handlers runs in it before its resetSignalsForExec. The parent gets
    its own mask back when the object goes; the child's object never goes (it execs or exits).

    @code
    const SignalsHeldForFork held;
    if (const auto child = ::fork(); child == 0) { resetSignalsForExec(); ::execve (...); ::_exit (127); }
    @endcode */
class SignalsHeldForFork
{
public:
    SignalsHeldForFork() noexcept;
    ~SignalsHeldForFork();

    SignalsHeldForFork (const SignalsHeldForFork&) = delete;
    SignalsHeldForFork& operator= (const SignalsHeldForFork&) = delete;

private:
    sigset_t previous {};
};
} // namespace tessary::platform
