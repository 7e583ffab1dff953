/*
 * Finds the machine's identifier by trying files in order and returning the first that still holds
 * text after trimming. A path set for testing replaces the whole list; it is shared state, so
 * setter and reader both take the mutex.
 */
#include "platform/MachineGuid.h"

#include "platform/TextHelpers.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

namespace tessary::platform
{
namespace
{
std::mutex overrideLock;
std::filesystem::path overrideFile;

std::optional<std::string> readIdentifierFile (const std::filesystem::path& file)
{
    std::ifstream stream (file, std::ios::binary);

    if (! stream)
        return std::nullopt;

    const std::string content { std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>() };
    const auto text = trimmed (content);

    // A blank file counts as a missing one, so the caller goes on to the next source.
    if (text.empty())
        return std::nullopt;

    return std::string (text);
}
} // namespace

std::optional<std::string> readMachineGuid()
{
    std::vector<std::filesystem::path> sources { "/etc/machine-id", "/var/lib/dbus/machine-id" };

    {
        // Held only while the path is copied; the files are read without it.
        const std::lock_guard lock (overrideLock);

        if (! overrideFile.empty())
            sources = { overrideFile };
    }

    for (const auto& source : sources)
        if (auto identifier = readIdentifierFile (source))
            return identifier;

    return std::nullopt;
}

void setMachineGuidFileForTesting (const std::filesystem::path& file)
{
    const std::lock_guard lock (overrideLock);
    // An empty path brings the standard files back.
    overrideFile = file;
}
} // namespace tessary::platform
