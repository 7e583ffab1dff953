/*
 * Reads process facts from the text of /proc: one function fetches a file, statOf() parses it, and
 * the listing, the tree and the running check build on that parser. A file that cannot be read
 * becomes an empty text, which the parser reports as no process. Nothing is cached, so a result
 * holds only for the moment of reading.
 */
#include "ProcessFiles.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tessary::test
{
std::string readProcessFile (const std::filesystem::path& file)
{
    std::ifstream stream (file);
    std::ostringstream text;

    // Copying a buffer catches what its reading throws and says so in the failure state.
    if (! stream || ! (text << stream.rdbuf()))
        return {};

    return text.str();
}

std::optional<ProcessStat> statOf (const std::filesystem::path& folder)
{
    // The name stands in parentheses and may itself hold blanks and parentheses: the fields follow the last one.
    const auto text = readProcessFile (folder / "stat");
    const auto open = text.find ('('), close = text.rfind (')');

    if (open == std::string::npos || close == std::string::npos || close < open)
        return std::nullopt;

    ProcessStat stat;
    // From "7 (a (b)) S 1" open is 2 and close is 8, so the name is the 5 characters "a (b)".
    stat.name = text.substr (open + 1, close - open - 1);
    std::istringstream rest (text.substr (close + 1));

    if (! (rest >> stat.state >> stat.parent))
        return std::nullopt;

    return stat;
}

std::map<int, ProcessStat> allProcesses()
{
    std::map<int, ProcessStat> processes;
    std::error_code error;

    // Entries that are not numbers, such as "self", give 0 and are skipped.
    for (const auto& entry : std::filesystem::directory_iterator ("/proc", error))
        if (const auto pid = std::atoi (entry.path().filename().c_str()); pid > 0)
            if (const auto stat = statOf (entry.path()))
                processes[pid] = *stat;

    return processes;
}

std::vector<int> processTree (int root)
{
    const auto processes = allProcesses();
    std::vector<int> tree { root };

    // Breadth first over one snapshot. An index is used because push_back may move the elements
    // while the vector is walked.
    for (std::size_t next = 0; next < tree.size(); ++next)
        for (const auto& [pid, stat] : processes)
            if (stat.parent == tree[next])
                tree.push_back (pid);

    return tree;
}

bool isRunning (int pid)
{
    const auto stat = statOf ("/proc/" + std::to_string (pid));
    return stat.has_value() && stat->state != 'Z' && stat->state != 'X';
}
} // namespace tessary::test
