#include "platform/ProcessLauncher.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tessary::platform
{
namespace
{
constexpr const char* defaultSearchPath = "/usr/local/bin:/usr/bin:/bin";

std::optional<std::string> findOnSearchPath (const std::string& name)
{
    const char* path = std::getenv ("PATH");
    std::istringstream folders (path != nullptr ? path : defaultSearchPath);
    std::string folder;

    while (std::getline (folders, folder, ':'))
    {
        if (folder.empty())
            continue; // the current folder is never searched

        const auto candidate = folder + "/" + name;
        struct stat status {};

        if (::stat (candidate.c_str(), &status) == 0 && S_ISREG (status.st_mode) && ::access (candidate.c_str(), X_OK) == 0)
            return candidate;
    }

    return std::nullopt;
}

// Runs in the grandchild between fork and exec, so only async-signal-safe calls.
void resetSignalsForExec()
{
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;

    for (int signal = 1; signal < NSIG; ++signal)
        if (signal != SIGKILL && signal != SIGSTOP)
            ::sigaction (signal, &defaultAction, nullptr);

    sigset_t none;
    ::sigemptyset (&none);
    ::sigprocmask (SIG_SETMASK, &none, nullptr);
}

void readFully (int fd, int& value, ssize_t& got)
{
    do
        got = ::read (fd, &value, sizeof (value));
    while (got < 0 && errno == EINTR);
}

/** Forks twice so that the program ends up a child of the system, not of the caller: the intermediate
    process starts a new session, forks the program and leaves at once, and the caller reaps it straight
    away. A close-on-exec pipe tells the caller whether the exec itself worked. With a `descriptor` of the
    program's file the program is started through it instead of by its name. */
bool startAsOrphan (const std::string& executable, const std::string& argumentZero, const std::vector<std::string>& arguments,
                    int descriptor = -1)
{
    std::vector<char*> words;
    words.reserve (arguments.size() + 2);
    words.push_back (const_cast<char*> (argumentZero.c_str()));

    for (const auto& argument : arguments)
        words.push_back (const_cast<char*> (argument.c_str()));

    words.push_back (nullptr);

    int execFailure[2];

    if (::pipe2 (execFailure, O_CLOEXEC) != 0)
        return false;

    const pid_t intermediate = ::fork();

    if (intermediate == 0)
    {
        ::close (execFailure[0]);
        ::setsid();

        if (::fork() == 0)
        {
            resetSignalsForExec();

            // Left open across the exec: the interpreter of a script reads the script through it.
            if (descriptor >= 0 && ::fcntl (descriptor, F_SETFD, 0) == 0)
                ::fexecve (descriptor, words.data(), environ);
            else if (descriptor < 0)
                ::execve (executable.c_str(), words.data(), environ);

            const int error = errno;
            [[maybe_unused]] const auto written = ::write (execFailure[1], &error, sizeof (error));
            ::_exit (127);
        }

        ::_exit (0);
    }

    ::close (execFailure[1]);

    if (intermediate < 0)
    {
        ::close (execFailure[0]);
        return false;
    }

    int status = 0;

    while (::waitpid (intermediate, &status, 0) < 0 && errno == EINTR) {}

    // End of file: the program's exec closed the pipe. Anything read: the errno of a failed exec.
    int execError = 0;
    ssize_t got = 0;
    readFully (execFailure[0], execError, got);
    ::close (execFailure[0]);

    return WIFEXITED (status) && WEXITSTATUS (status) == 0 && got == 0;
}
} // namespace

bool launchDetached (const std::filesystem::path& program, const std::vector<std::string>& arguments)
{
    if (program.empty())
        return false;

    return startAsOrphan (program.string(), program.string(), arguments);
}

bool launchDetached (const std::filesystem::path& program, const std::string& argumentZero,
                     const std::vector<std::string>& arguments)
{
    if (program.empty())
        return false;

    const int descriptor = ::open (program.c_str(), O_RDONLY | O_CLOEXEC);

    if (descriptor < 0)
        return false;

    const bool started = startAsOrphan (program.string(), argumentZero, arguments, descriptor);
    ::close (descriptor);
    return started;
}

bool launchDetachedFromSearchPath (const std::string& programName, const std::vector<std::string>& arguments)
{
    if (programName.empty())
        return false;

    if (programName.find ('/') != std::string::npos)
        return startAsOrphan (programName, programName, arguments);

    const auto executable = findOnSearchPath (programName);
    return executable.has_value() && startAsOrphan (*executable, programName, arguments);
}
} // namespace tessary::platform
