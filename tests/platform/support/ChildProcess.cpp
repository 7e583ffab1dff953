/*
 * Runs a program with its standard output on a pipe and its standard error in an unlinked
 * temporary file. The constructor opens both and spawns; wait() drains the pipe to its end before
 * it reaps, while kill() signals first and then reaps. Both go through reap(), which sets
 * `reaped`, so that a later kill() or the destructor does not signal an id that the system may
 * have given to another process. The free functions at the end build on this class.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <iostream>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// The child gets the environment as it stands at the spawn, with variables the test has set by
// then.
extern char** environ;

namespace tessary::test
{
namespace
{
/** A file of no name, which goes with its last descriptor. */
int makeAnonymousFile()
{
    auto path = (std::filesystem::temp_directory_path() / "tessary-child-errors-XXXXXX").string();
    // mkostemp writes the name it chose over the X's, so `path` must be writable, and unlink below
    // gets the real name.
    const int file = ::mkostemp (path.data(), O_CLOEXEC);

    if (file < 0)
        throw std::runtime_error ("no file for a child process's standard error");

    ::unlink (path.c_str());
    return file;
}

/** The whole of `file`, read from its start without moving the offset that the child writes at. */
std::string readWhole (int file)
{
    std::string text;
    char buffer[4096];

    // With 5000 bytes in the file: 4096 come from offset 0, 904 from 4096, and the 0 at 5000 ends
    // the loop. An interrupted read is tried again at the same offset.
    for (off_t offset = 0;;)
    {
        const auto got = ::pread (file, buffer, sizeof (buffer), offset);

        if (got > 0)
        {
            text.append (buffer, static_cast<std::size_t> (got));
            offset += got;
        }
        else if (got == 0 || errno != EINTR)
        {
            return text;
        }
    }
}

std::string describeEnd (int status)
{
    if (WIFEXITED (status))
        return "exit code " + std::to_string (WEXITSTATUS (status));

    if (WIFSIGNALED (status))
        return "signal " + std::to_string (WTERMSIG (status));

    return "status " + std::to_string (status);
}
} // namespace

ChildProcess::ChildProcess (const std::string& programToRun,
                            const std::vector<std::string>& arguments,
                            std::optional<std::string> argumentZero)
    : program (programToRun)
{
    errorFile = makeAnonymousFile();
    int pipeEnds[2];

    if (::pipe2 (pipeEnds, O_CLOEXEC) != 0)
    {
        ::close (errorFile);
        throw std::runtime_error ("no pipe");
    }

    // The copies that dup2 makes on 1 and 2 stay open across the exec, while the close-on-exec
    // originals go.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init (&actions);
    ::posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2 (&actions, errorFile, STDERR_FILENO);

    const std::string zero = argumentZero.value_or (program);
    // The words point into `zero` and `arguments`, which must outlive the spawn call.
    std::vector<char*> words { const_cast<char*> (zero.c_str()) };

    for (const auto& argument : arguments)
        words.push_back (const_cast<char*> (argument.c_str()));

    words.push_back (nullptr);

    pid_t child = 0;
    // "xprop" is looked up on $PATH, "/bin/true" is taken as it is.
    const int result = program.find ('/') == std::string::npos
                           ? ::posix_spawnp (&child, program.c_str(), &actions, nullptr, words.data(), environ)
                           : ::posix_spawn (&child, program.c_str(), &actions, nullptr, words.data(), environ);
    ::posix_spawn_file_actions_destroy (&actions);
    ::close (pipeEnds[1]);

    if (result != 0)
    {
        ::close (pipeEnds[0]);
        ::close (errorFile);
        throw std::runtime_error ("cannot start " + program);
    }

    processId = child;
    outputPipe = pipeEnds[0];
}

ChildProcess::~ChildProcess()
{
    if (! reaped)
        kill();

    ::close (outputPipe);
    ::close (errorFile);
}

std::string ChildProcess::errors() const
{
    return readWhole (errorFile);
}

ChildProcess::Result ChildProcess::wait()
{
    Result result;
    char buffer[4096];

    // End of file comes once the last write end is closed, so a process left behind with this
    // standard output prolongs the wait. Reaping first could hang: a program blocked on a full
    // pipe never ends.
    for (;;)
    {
        const auto got = ::read (outputPipe, buffer, sizeof (buffer));

        if (got > 0)
            result.output.append (buffer, static_cast<std::size_t> (got));
        else if (got == 0 || errno != EINTR)
            break;
    }

    const int status = reap();

    // After a signal exitCode keeps its -1.
    if (WIFEXITED (status))
        result.exitCode = WEXITSTATUS (status);

    result.errors = errors();
    return result;
}

void ChildProcess::kill()
{
    if (reaped)
        return;

    ::kill (processId, SIGKILL);
    reap();
}

int ChildProcess::reap()
{
    int status = 0;

    while (::waitpid (processId, &status, 0) < 0 && errno == EINTR) {}

    reaped = true;
    const bool endedWell = WIFEXITED (status) && WEXITSTATUS (status) == 0;

    // Read after the end, so it includes the program's last words.
    if (const auto printed = errors(); ! endedWell && ! printed.empty())
        std::cerr << program << " (process " << processId << ") ended with " << describeEnd (status)
                  << "; its standard error:\n" << printed << (printed.back() == '\n' ? "" : "\n") << std::flush;

    return status;
}

ChildProcess::Result runToEnd (const std::string& program, const std::vector<std::string>& arguments)
{
    ChildProcess child (program, arguments);
    return child.wait();
}
std::string threadStacksOf (int processId)
{
    return runToEnd ("gdb", { "-p", std::to_string (processId), "-batch", "-ex", "thread apply all bt 30" }).output;
}

ChildProcess::Result waitForEndOrStacks (ChildProcess& process, std::chrono::seconds limit)
{
    auto ended = std::async (std::launch::async, [&process] { return process.wait(); });

    if (ended.wait_for (limit) == std::future_status::ready)
        return ended.get();

    // The debugger needs the process alive, so the stacks come before the kill.
    std::cout << threadStacksOf (process.getProcessId()) << std::endl;
    process.kill();
    ended.wait();
    return { -2, {} };
}
} // namespace tessary::test
