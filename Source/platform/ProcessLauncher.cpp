#include "platform/ProcessLauncher.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tessary::platform
{
namespace
{
class SpawnAttributes
{
public:
    SpawnAttributes()
    {
        ::posix_spawnattr_init (&attributes);

        // The caller may be an audio or GUI thread with signals blocked or handled; the child starts clean
        // and outside the caller's terminal session, so closing the caller does not end it.
        sigset_t noSignals;
        sigset_t allSignals;
        ::sigemptyset (&noSignals);
        ::sigfillset (&allSignals);
        ::posix_spawnattr_setsigmask (&attributes, &noSignals);
        ::posix_spawnattr_setsigdefault (&attributes, &allSignals);
        ::posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }

    ~SpawnAttributes() { ::posix_spawnattr_destroy (&attributes); }

    SpawnAttributes (const SpawnAttributes&) = delete;
    SpawnAttributes& operator= (const SpawnAttributes&) = delete;

    const posix_spawnattr_t* get() const noexcept { return &attributes; }

private:
    posix_spawnattr_t attributes {};
};

void reapInBackground (pid_t child)
{
    try
    {
        std::thread ([child]
                     {
                         int status = 0;
                         while (::waitpid (child, &status, 0) < 0 && errno == EINTR) {}
                     })
            .detach();
    }
    catch (const std::system_error&)
    {
        // Without a thread the child still runs; it merely stays a zombie until this process ends.
    }
}

bool spawnDetached (const std::string& program, const std::vector<std::string>& arguments, bool searchPath)
{
    if (program.empty())
        return false;

    std::vector<char*> words;
    words.reserve (arguments.size() + 2);
    words.push_back (const_cast<char*> (program.c_str()));

    for (const auto& argument : arguments)
        words.push_back (const_cast<char*> (argument.c_str()));

    words.push_back (nullptr);

    const SpawnAttributes attributes;
    pid_t child = 0;
    const int result = searchPath ? ::posix_spawnp (&child, program.c_str(), nullptr, attributes.get(), words.data(), environ)
                                  : ::posix_spawn (&child, program.c_str(), nullptr, attributes.get(), words.data(), environ);

    if (result != 0)
        return false;

    reapInBackground (child);
    return true;
}
} // namespace

bool launchDetached (const std::filesystem::path& program, const std::vector<std::string>& arguments)
{
    return spawnDetached (program.string(), arguments, false);
}

bool launchDetachedFromSearchPath (const std::string& programName, const std::vector<std::string>& arguments)
{
    return spawnDetached (programName, arguments, true);
}
} // namespace tessary::platform
