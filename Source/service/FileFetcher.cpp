#include "service/FileFetcher.h"

#include "platform/system/SecureRandom.h"
#include "service/HttpStream.h"
#include "service/ServiceTimeouts.h"

#include <cstdint>
#include <cstdio>
#include <thread>

namespace tessary
{
namespace
{
constexpr int uniqueNameAttempts = 64;

bool writeWholeFile (const std::filesystem::path& path, const juce::MemoryBlock& data)
{
    std::FILE* file = std::fopen (path.c_str(), "wb");

    if (file == nullptr)
        return false;

    const bool written = data.getSize() == 0 || std::fwrite (data.getData(), 1, data.getSize(), file) == data.getSize();
    return (std::fclose (file) == 0) && written;
}

bool fetchOnce (const std::string& url, const std::filesystem::path& path)
{
    HttpStream::Options options;
    options.connectTimeoutMs = getRequestTimeoutMs();
    options.inactivityTimeoutMs = getRequestTimeoutMs();
    HttpStream stream (url, options);
    juce::MemoryBlock body;

    if (! stream.open() || stream.getStatusCode() < 200 || stream.getStatusCode() > 299 || ! stream.readAll (body))
        return false;

    const auto partial = createUniqueFile (path.parent_path(), path.filename().string() + ".part", "");

    if (partial.empty())
        return false;

    std::error_code error;

    if (writeWholeFile (partial, body))
    {
        std::filesystem::rename (partial, path, error);

        if (! error)
            return true;
    }

    std::filesystem::remove (partial, error);
    return false;
}
} // namespace

bool fetchCompleteFile (const std::string& url, const std::filesystem::path& path, int attempts)
{
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (fetchOnce (url, path))
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (getRetryPauseMs()));
    }

    return false;
}

std::filesystem::path createUniqueFile (const std::filesystem::path& folder, const std::string& prefix,
                                        const std::string& extension)
{
    for (int attempt = 0; attempt < uniqueNameAttempts; ++attempt)
    {
        std::int32_t number = 0;

        if (! platform::fillRandomBytes (&number, sizeof (number)))
            return {};

        auto candidate = folder / (prefix + std::to_string (number) + extension);

        // "x": fails when the file exists, so two threads or processes never share a name.
        if (std::FILE* file = std::fopen (candidate.c_str(), "wbx"))
        {
            std::fclose (file);
            return candidate;
        }
    }

    return {};
}
} // namespace tessary
