#pragma once

#include <filesystem>
#include <string>

namespace tessary
{
/** Fetches `url` with a plain GET and stores the body at `path`, but only a complete body of a 2xx reply:
    it is put in place through the platform's one writer (platform::FileReplacement: a new owner-only file beside
    `path`, renamed over it), so `path` never holds a partial or error body, an earlier file there is replaced only
    by a complete one, and nothing that stands at `path` is written through. Up to `attempts` attempts, with
    getRetryPauseMs() after each failed one. True when `path` now holds the body. Blocks; any thread. */
bool fetchCompleteFile (const std::string& url, const std::filesystem::path& path, int attempts);

/** Creates a new, empty, owner-only file in `folder` named `prefix`, the decimal text of a random signed 32-bit
    integer and `extension`, exclusively (an existing file or link is never reused); tries other numbers on a
    collision.
    Returns the path, or an empty path when no file could be created. Any thread. */
std::filesystem::path createUniqueFile (const std::filesystem::path& folder, const std::string& prefix,
                                        const std::string& extension);
} // namespace tessary
