#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessary::platform
{
/** Starts `program` with `arguments` as its command-line words (no shell: nothing in them is interpreted)
    in a session of its own, with default signal handling, and does not wait for it. The program is not a
    child of the caller: nothing is left to reap and no thread of the caller waits for it, so the caller
    (even a library about to be unloaded) may go at any time. Returns true once the program runs, false
    when it cannot be started (missing, not executable). Any thread. */
bool launchDetached (const std::filesystem::path& program, const std::vector<std::string>& arguments);

/** As launchDetached, with `argumentZero` in the place of the program name. The program is started through a
    descriptor of its file, not by its name, so the file may be removed as soon as this returns: even a
    script's interpreter reads the script through that descriptor. */
bool launchDetached (const std::filesystem::path& program, const std::string& argumentZero,
                     const std::vector<std::string>& arguments);

/** As launchDetached, but a bare `programName` is looked up on $PATH. */
bool launchDetachedFromSearchPath (const std::string& programName, const std::vector<std::string>& arguments);
} // namespace tessary::platform
