#include "platform/system/StrayChildReaper.h"

#include "platform/system/ChildClaims.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tessary::platform
{
namespace
{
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

StrayChildReaper::StrayChildReaper() : ends (SIGCHLD)
{
    collectStrays();
}

int StrayChildReaper::collectStrays()
{
    ends.take();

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
