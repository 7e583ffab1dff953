#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tessary::test
{
ChildProcess::ChildProcess (const std::string& program,
                            const std::vector<std::string>& arguments,
                            std::optional<std::string> argumentZero)
{
    int pipeEnds[2];

    if (::pipe2 (pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error ("no pipe");

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init (&actions);
    ::posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDOUT_FILENO);

    const std::string zero = argumentZero.value_or (program);
    std::vector<char*> words { const_cast<char*> (zero.c_str()) };

    for (const auto& argument : arguments)
        words.push_back (const_cast<char*> (argument.c_str()));

    words.push_back (nullptr);

    pid_t child = 0;
    const int result = program.find ('/') == std::string::npos
                           ? ::posix_spawnp (&child, program.c_str(), &actions, nullptr, words.data(), environ)
                           : ::posix_spawn (&child, program.c_str(), &actions, nullptr, words.data(), environ);
    ::posix_spawn_file_actions_destroy (&actions);
    ::close (pipeEnds[1]);

    if (result != 0)
    {
        ::close (pipeEnds[0]);
        throw std::runtime_error ("cannot start " + program);
    }

    processId = child;
    outputPipe = pipeEnds[0];
}

ChildProcess::~ChildProcess()
{
    if (! reaped)
        kill();

    if (outputPipe >= 0)
        ::close (outputPipe);
}

ChildProcess::Result ChildProcess::wait()
{
    Result result;
    char buffer[4096];

    for (;;)
    {
        const auto got = ::read (outputPipe, buffer, sizeof (buffer));

        if (got > 0)
            result.output.append (buffer, static_cast<std::size_t> (got));
        else if (got == 0 || errno != EINTR)
            break;
    }

    int status = 0;

    while (::waitpid (processId, &status, 0) < 0 && errno == EINTR) {}

    reaped = true;

    if (WIFEXITED (status))
        result.exitCode = WEXITSTATUS (status);

    return result;
}

void ChildProcess::kill()
{
    if (reaped)
        return;

    ::kill (processId, SIGKILL);
    int status = 0;

    while (::waitpid (processId, &status, 0) < 0 && errno == EINTR) {}

    reaped = true;
}

ChildProcess::Result runToEnd (const std::string& program, const std::vector<std::string>& arguments)
{
    ChildProcess child (program, arguments);
    return child.wait();
}
} // namespace tessary::test
