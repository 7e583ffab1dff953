#include "platform/system/StrayChildReaper.h"

#include "platform/system/ChildClaims.h"

#include <atomic>
#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tessary::platform
{
namespace
{
// Read by the signal handler, which may touch nothing but lock-free atomics and write().
std::atomic<int> endWriteEnd { -1 };
static_assert (std::atomic<int>::is_always_lock_free);

// One object at a time, so one saved handling.
struct sigaction previousHandling {};

void noteAnEnd (int)
{
    const auto savedErrno = errno;
    if (const int writeEnd = endWriteEnd.load(); writeEnd >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (writeEnd, &byte, 1); // a full pipe has a call waiting already
    }
    errno = savedErrno;
}

/** Whether process `processId` is a child of `parent` that has ended and waits to be collected, as /proc tells. */
bool isEndedChildOf (const std::string& processId, pid_t parent)
{
    std::ifstream statFile ("/proc/" + processId + "/stat");
    std::string stat;
    std::getline (statFile, stat);

    // The program's name stands in parentheses and may itself hold blanks and parentheses: the fields follow the
    // last one.
    const auto nameEnd = stat.rfind (')');
    if (nameEnd == std::string::npos)
        return false;

    std::istringstream fields (stat.substr (nameEnd + 1));
    char state = 0;
    pid_t parentOfIt = 0;
    return fields >> state >> parentOfIt && state == 'Z' && parentOfIt == parent;
}
} // namespace

StrayChildReaper::StrayChildReaper()
{
    assert (endWriteEnd.load() < 0);

    int ends[2];
    if (::pipe2 (ends, O_CLOEXEC | O_NONBLOCK) == 0)
    {
        readEnd = ends[0];
        endWriteEnd.store (ends[1]);

        struct sigaction handling {};
        handling.sa_handler = noteAnEnd;
        ::sigemptyset (&handling.sa_mask);
        handling.sa_flags = SA_RESTART | SA_NOCLDSTOP;
        ::sigaction (SIGCHLD, &handling, &previousHandling);
    }

    collectStrays();
}

StrayChildReaper::~StrayChildReaper()
{
    if (readEnd < 0)
        return;

    ::sigaction (SIGCHLD, &previousHandling, nullptr);
    ::close (endWriteEnd.exchange (-1));
    ::close (readEnd);
}

int StrayChildReaper::collectStrays()
{
    if (readEnd >= 0)
    {
        char bytes[64];
        while (::read (readEnd, bytes, sizeof (bytes)) > 0) {}
    }

    // The system names no process's children but through /proc; a claimed child ending meanwhile is its owner's.
    const ChildClaims::Hold hold;
    const auto self = ::getpid();
    int collected = 0;
    std::error_code error;

    for (const auto& entry : std::filesystem::directory_iterator ("/proc", error))
    {
        const auto name = entry.path().filename().string();
        const auto processId = std::atoi (name.c_str());

        if (processId <= 0 || ! isEndedChildOf (name, self) || ChildClaims::isClaimed (processId))
            continue;

        if (::waitpid (processId, nullptr, WNOHANG) == processId)
            ++collected;
    }

    return collected;
}
} // namespace tessary::platform
