#include "platform/system/ProcessLauncher.h"

#include "platform/system/ChildClaims.h"
#include "platform/system/ExecPreparation.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sstream>
#include <utility>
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

        if (isRunnableProgram (candidate))
            return candidate;
    }

    return std::nullopt;
}

void readFully (int fd, int& value, ssize_t& got)
{
    do
        got = ::read (fd, &value, sizeof (value));
    while (got < 0 && errno == EINTR);
}

/** What the processes between fork and exec need, made before the fork: after it only async-signal-safe calls
    run. With a `descriptor` of the program's file the program is started through it instead of by its name. */
struct Launch
{
    Launch (const std::string& programPath, const std::string& argumentZero, const std::vector<std::string>& arguments,
            int programDescriptor = -1)
        : executable (programPath), descriptor (programDescriptor)
    {
        words.reserve (arguments.size() + 2);
        words.push_back (const_cast<char*> (argumentZero.c_str()));

        for (const auto& argument : arguments)
            words.push_back (const_cast<char*> (argument.c_str()));

        words.push_back (nullptr);
    }

    const std::string& executable;
    std::vector<char*> words;
    int descriptor;
};

[[noreturn]] void reportErrorAndExit (int pipe)
{
    const int error = errno;
    [[maybe_unused]] const auto written = ::write (pipe, &error, sizeof (error));
    ::_exit (127);
}

/** Runs in the program's process: becomes the program, or writes the errno of the failure into `execFailure`. */
[[noreturn]] void execProgram (const Launch& launch, int execFailure)
{
    resetSignalsForExec();

    // Left open across the exec: the interpreter of a script reads the script through it.
    if (launch.descriptor >= 0 && ::fcntl (launch.descriptor, F_SETFD, 0) == 0)
        ::fexecve (launch.descriptor, launch.words.data(), environ);
    else if (launch.descriptor < 0)
        ::execve (launch.executable.c_str(), launch.words.data(), environ);

    reportErrorAndExit (execFailure);
}

/** Closes the descriptors from `first` to `last`, one by one where the system refuses a range. */
void closeDescriptorRange (int first, int last)
{
    if (::close_range (static_cast<unsigned> (first), static_cast<unsigned> (last), 0) == 0)
        return;

    for (int descriptor = first; descriptor <= last; ++descriptor)
        ::close (descriptor);
}

/** Closes every descriptor above the standard streams except `first` and `second` (`first` < `second`). A
    process that lives on beside the caller holds no pipe of another launch open, which would keep that
    launch's caller waiting for the end of the pipe. */
void closeDescriptorsExcept (int first, int second)
{
    constexpr int lowest = 3;
    int from = lowest;

    for (const int kept : { first, second })
    {
        if (kept > from)
            closeDescriptorRange (from, kept - 1);
        from = kept + 1;
    }

    // Those above have no bound to count to: the C library's call falls back to what /proc lists.
    ::closefrom (from);
}

/** Runs in the watcher: starts the program as its own child, waits for it and writes its wait status into
    `endReport`. */
[[noreturn]] void watchProgram (const Launch& launch, int execFailure, int endReport)
{
    // Before the descriptors go, as closing them may end the process (closefrom); an inherited "ignore" of
    // SIGCHLD would leave no status to wait for.
    resetSignalsForExec();
    closeDescriptorsExcept (std::min (execFailure, endReport), std::max (execFailure, endReport));

    // The caller may have closed its end of the report.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction (SIGPIPE, &ignore, nullptr);

    const pid_t program = ::fork();

    if (program == 0)
        execProgram (launch, execFailure);

    if (program < 0)
        reportErrorAndExit (execFailure);

    ::close (execFailure);

    int status = 0;
    while (::waitpid (program, &status, 0) < 0)
        if (errno != EINTR)
            ::_exit (1);

    [[maybe_unused]] const auto written = ::write (endReport, &status, sizeof (status));
    ::_exit (0);
}

/** Runs in the intermediate process (startAsOrphan), which keeps every signal blocked to its end: the processes
    it starts reset them. */
[[noreturn]] void leaveProgramToTheSystem (const Launch& launch, const int execFailure[2], int endReport)
{
    ::close (execFailure[0]);
    ::setsid();

    const pid_t next = ::fork();

    if (next == 0)
    {
        if (endReport >= 0)
            watchProgram (launch, execFailure[1], endReport);

        execProgram (launch, execFailure[1]);
    }

    ::_exit (next < 0 ? 1 : 0);
}

/** Forks twice so that the program ends up a child of the system, not of the caller: the intermediate
    process starts a new session, forks the program and leaves at once, and the caller reaps it straight
    away. A close-on-exec pipe tells the caller whether the exec itself worked. With an `endReport` (the write
    end of a pipe) the intermediate forks a watcher instead, which forks the program and reports its end. */
bool startAsOrphan (const Launch& launch, int endReport = -1)
{
    int execFailure[2];

    if (::pipe2 (execFailure, O_CLOEXEC) != 0)
        return false;

    pid_t intermediate = -1;
    {
        const SignalsHeldForFork held;
        const ChildClaims::Hold claims;
        intermediate = ::fork();

        if (intermediate == 0)
            leaveProgramToTheSystem (launch, execFailure, endReport);

        ChildClaims::claim (intermediate);
    }

    ::close (execFailure[1]);

    if (intermediate < 0)
    {
        ::close (execFailure[0]);
        return false;
    }

    int status = 0;

    while (::waitpid (intermediate, &status, 0) < 0 && errno == EINTR) {}
    ChildClaims::release (intermediate);

    // End of file: the program's exec closed the pipe. Anything read: the errno of a failed exec.
    int execError = 0;
    ssize_t got = 0;
    readFully (execFailure[0], execError, got);
    ::close (execFailure[0]);

    return WIFEXITED (status) && WEXITSTATUS (status) == 0 && got == 0;
}

/** The program a launch by name starts: a name with a slash as it is, a bare one looked up on $PATH. */
std::optional<std::string> findProgram (const std::string& programName)
{
    if (programName.empty())
        return std::nullopt;

    if (programName.find ('/') != std::string::npos)
        return programName;

    return findOnSearchPath (programName);
}
} // namespace

bool isRunnableProgram (const std::filesystem::path& program)
{
    struct stat status {};
    return ::stat (program.c_str(), &status) == 0 && S_ISREG (status.st_mode) && ::access (program.c_str(), X_OK) == 0;
}

bool launchDetached (const std::filesystem::path& program, const std::vector<std::string>& arguments)
{
    if (program.empty())
        return false;

    const auto path = program.string();
    return startAsOrphan ({ path, path, arguments });
}

bool launchDetached (const std::filesystem::path& program, const std::string& argumentZero,
                     const std::vector<std::string>& arguments)
{
    if (program.empty())
        return false;

    const int descriptor = ::open (program.c_str(), O_RDONLY | O_CLOEXEC);

    if (descriptor < 0)
        return false;

    const auto path = program.string();
    const bool started = startAsOrphan ({ path, argumentZero, arguments, descriptor });
    ::close (descriptor);
    return started;
}

bool launchDetachedFromSearchPath (const std::string& programName, const std::vector<std::string>& arguments)
{
    const auto executable = findProgram (programName);
    return executable.has_value() && startAsOrphan ({ *executable, programName, arguments });
}

ProgramWatch::ProgramWatch (int descriptor) noexcept : endDescriptor (descriptor) {}

ProgramWatch::ProgramWatch (ProgramWatch&& other) noexcept : endDescriptor (std::exchange (other.endDescriptor, -1)) {}

ProgramWatch& ProgramWatch::operator= (ProgramWatch&& other) noexcept
{
    if (this != &other)
    {
        if (endDescriptor >= 0)
            ::close (endDescriptor);

        endDescriptor = std::exchange (other.endDescriptor, -1);
    }

    return *this;
}

ProgramWatch::~ProgramWatch()
{
    if (endDescriptor >= 0)
        ::close (endDescriptor);
}

std::optional<ProgramEnd> ProgramWatch::waitForEnd (const StoppableWait& wait)
{
    if (endDescriptor < 0 || ! wait.waitUntilReadable (endDescriptor))
        return std::nullopt;

    int status = 0;
    ssize_t got = 0;
    readFully (endDescriptor, status, got);
    ::close (std::exchange (endDescriptor, -1));

    if (got != static_cast<ssize_t> (sizeof (status)))
        return std::nullopt;

    if (WIFEXITED (status))
        return ProgramEnd { true, WEXITSTATUS (status) };

    return ProgramEnd { false, WTERMSIG (status) };
}

std::optional<ProgramWatch> launchWatchedFromSearchPath (const std::string& programName,
                                                         const std::vector<std::string>& arguments)
{
    const auto executable = findProgram (programName);
    int endReport[2];

    if (! executable.has_value() || ::pipe2 (endReport, O_CLOEXEC) != 0)
        return std::nullopt;

    ProgramWatch watch (endReport[0]);
    const bool started = startAsOrphan ({ *executable, programName, arguments }, endReport[1]);
    ::close (endReport[1]);

    if (! started)
        return std::nullopt;

    return watch;
}
} // namespace tessary::platform
