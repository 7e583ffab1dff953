/*
 * Downloads a body completely into memory before putting it in place at a path, and claims unused
 * file names by creating the file itself. fetchCompleteFile repeats fetchOnce, which starts over
 * with a new stream each time and touches the disk only after status and body have both passed.
 */
#include "service/FileFetcher.h"

#include "platform/system/FileCreation.h"
#include "platform/system/FileReplacement.h"
#include "platform/system/SecureRandom.h"
#include "service/HttpStream.h"
#include "service/ServiceTimeouts.h"

#include <cstdint>
#include <thread>

namespace tessary
{
namespace
{
constexpr int uniqueNameAttempts = 64;

bool fetchOnce (const std::string& url, const std::filesystem::path& path)
{
    HttpStream::Options options;
    options.connectTimeoutMs = getRequestTimeoutMs();
    options.inactivityTimeoutMs = getRequestTimeoutMs();
    HttpStream stream (url, options);
    juce::MemoryBlock body;

    // The status is checked before readAll(), so the body of an error reply is not waited for.
    if (! stream.open() || stream.getStatusCode() < 200 || stream.getStatusCode() > 299 || ! stream.readAll (body))
        return false;

    return platform::replaceFile (path, { static_cast<const std::byte*> (body.getData()), body.getSize() }, true);
}
} // namespace

bool fetchCompleteFile (const std::string& url, const std::filesystem::path& path, int attempts)
{
    // With `attempts` of 0 or less nothing is fetched and the result is false.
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

        // The number may be negative: "log", -5 and ".txt" make "log-5.txt".
        auto candidate = folder / (prefix + std::to_string (number) + extension);

        // Made only where nothing stands yet, so two threads or processes never share a name.
        platform::NewFile file (candidate, true);

        if (file.finish())
            return candidate;

        // Only a taken name earns another number; other errors end the search at once.
        if (file.getError() != std::errc::file_exists)
            return {};
    }

    return {};
}
} // namespace tessary
