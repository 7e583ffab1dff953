#pragma once

#include <string>

namespace tessary
{
/** The second way to fetch a file, used when a download arrives with the wrong size. */
class UrlFileDownloader
{
public:
    static UrlFileDownloader& getInstance();

    /** Up to two attempts, one second apart, to store the complete body of a 2xx reply of `url` at `path`
        (written beside it and renamed over it, so `path` never holds a partial body). True when it did.
        Blocks; worker threads only. */
    bool downloadToFile (const std::string& url, const std::string& path);

    static constexpr int attempts = 2;
};
} // namespace tessary
