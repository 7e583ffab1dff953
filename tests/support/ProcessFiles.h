#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tessary::test
{
/** The whole text of a file under /proc, or an empty text when it cannot be read. A process or thread that
    ends between the opening and the reading leaves its file unreadable (the read fails with ESRCH, which a
    stream iterator throws as an exception): that reads as a process already gone. */
std::string readProcessFile (const std::filesystem::path& file);

/** What /proc/<pid>/stat (or a thread's stat) says: the program's name (its first 15 characters), the state
    letter (R running, S sleeping, Z finished but not collected, ...) and the parent. */
struct ProcessStat
{
    std::string name;
    char state = '?';
    int parent = 0;
};

/** The stat of the process or thread whose /proc folder is `folder`; nothing when it has gone. */
std::optional<ProcessStat> statOf (const std::filesystem::path& folder);

/** Every process on the machine now, by process id. */
std::map<int, ProcessStat> allProcesses();

/** `root` and every process below it (children, their children, ...), `root` first. */
std::vector<int> processTree (int root);

/** Whether `pid` names a process that has not finished (a finished one not yet collected has finished). */
bool isRunning (int pid);
} // namespace tessary::test
