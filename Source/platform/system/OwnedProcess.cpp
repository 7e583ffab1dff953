#include "platform/system/OwnedProcess.h"

#include "platform/system/ChildClaims.h"
#include "platform/system/ExecPreparation.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace tessary::platform
{
namespace
{
/** Runs in the child, between fork and exec: only async-signal-safe calls. */
[[noreturn]] void becomeProgram (const char* program, char* const* words, OwnedProcess::Handed handed, pid_t parent,
                                 OwnedProcess::Group group)
{
    if (group == OwnedProcess::Group::own)
        ::setpgid (0, 0);

    // A duplicate carries no close-on-exec mark; a descriptor that already has the number keeps its own.
    if (handed.descriptor == handed.number)
        ::fcntl (handed.descriptor, F_SETFD, 0);
    else if (::dup2 (handed.descriptor, handed.number) < 0)
        ::_exit (127);

    // Before the descriptors go: the C library's closefrom, which falls back to closing one by one what /proc
    // lists where the system refuses a range, ends the process when it cannot, and no handler of ours may run then.
    resetSignalsForExec();

    for (int below = STDERR_FILENO + 1; below < handed.number; ++below)
        ::close (below);

    ::closefrom (handed.number + 1);

    // Ended with the parent, a kill included; a parent gone before this took effect has handed the child on.
    if (::prctl (PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
        ::_exit (127);

    ::execve (program, words, environ);
    ::_exit (127);
}
} // namespace

std::optional<OwnedProcess> OwnedProcess::start (const std::filesystem::path& program,
                                                 const std::vector<std::string>& arguments, Handed handed,
                                                 Group group)
{
    if (handed.number <= STDERR_FILENO)
        return std::nullopt;

    const auto path = program.string();
    std::vector<char*> words;
    words.reserve (arguments.size() + 2);
    words.push_back (const_cast<char*> (path.c_str()));

    for (const auto& argument : arguments)
        words.push_back (const_cast<char*> (argument.c_str()));

    words.push_back (nullptr);

    const pid_t parent = ::getpid();
    pid_t child = -1;
    {
        const SignalsHeldForFork held;
        const ChildClaims::Hold claims;
        child = ::fork();

        if (child == 0)
            becomeProgram (path.c_str(), words.data(), handed, parent, group);

        ChildClaims::claim (child);
    }

    if (child < 0)
        return std::nullopt;

    // Also here, so that the group exists before anything can be asked to end it, whichever runs first.
    if (group == Group::own)
        ::setpgid (child, child);

    // The child is not collected before the descriptor exists, so its number cannot have been reused. The
    // descriptor is born closed in programs this process starts. (The C library's own declaration of the call
    // lacks C linkage for C++ here.)
    return OwnedProcess (child, static_cast<int> (::syscall (SYS_pidfd_open, child, 0)), group);
}

OwnedProcess::OwnedProcess (int id, int end, Group groupToUse) noexcept : processId (id), endDescriptor (end), group (groupToUse) {}

OwnedProcess::OwnedProcess (OwnedProcess&& other) noexcept
    : processId (std::exchange (other.processId, -1)),
      endDescriptor (std::exchange (other.endDescriptor, -1)),
      group (other.group),
      collected (std::exchange (other.collected, true))
{
}

OwnedProcess::~OwnedProcess()
{
    if (processId > 0 && ! collected)
    {
        kill();

        // A killed process ends at once: this waits only for the system to take it down.
        while (::waitpid (processId, nullptr, 0) < 0 && errno == EINTR) {}
        ChildClaims::release (processId);
    }

    if (endDescriptor >= 0)
        ::close (endDescriptor);
}

bool OwnedProcess::collect()
{
    if (collected || processId <= 0)
        return true;

    // The ended leader stays uncollected until its group is ended: till then no new process can take its number.
    if (group == Group::own && hasEnded())
        ::kill (-processId, SIGKILL);

    pid_t result = 0;

    do
        result = ::waitpid (processId, nullptr, WNOHANG);
    while (result < 0 && errno == EINTR);

    // ECHILD: someone else collected it (a process that ignores its children's ends has them collected).
    collected = result == processId || (result < 0 && errno == ECHILD);

    if (collected)
        ChildClaims::release (processId);

    return collected;
}

void OwnedProcess::kill() const
{
    if (processId > 0 && ! collected)
        ::kill (group == Group::own ? -processId : processId, SIGKILL);
}

bool OwnedProcess::hasEnded() const
{
    siginfo_t end {};
    int result = 0;

    do
        result = ::waitid (P_PID, static_cast<id_t> (processId), &end, WEXITED | WNOHANG | WNOWAIT);
    while (result < 0 && errno == EINTR);

    return result == 0 && end.si_pid == processId;
}
} // namespace tessary::platform
