#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tessary::platform
{
/** Starts `program` with `arguments` as its command-line words (no shell: nothing in them is interpreted)
    in a session of its own, and does not wait for it; the child is reaped in the background when it
    ends. Returns true once the program has been started, false when it cannot be (missing, not
    executable). Any thread. */
bool launchDetached (const std::filesystem::path& program, const std::vector<std::string>& arguments);

/** As launchDetached, but a bare `programName` is looked up on $PATH. */
bool launchDetachedFromSearchPath (const std::string& programName, const std::vector<std::string>& arguments);
} // namespace tessary::platform
