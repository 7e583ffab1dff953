#include "platform/system/MachineGuid.h"

#include "platform/system/FileReading.h"
#include "platform/system/TextHelpers.h"

#include <mutex>
#include <vector>

namespace tessary::platform
{
namespace
{
std::mutex overrideLock;
std::filesystem::path overrideFile;

// The registry value it stands for is read into a 64-byte buffer; a file of more than a few lines is not an
// identifier file.
constexpr std::size_t maxIdentifierFileSize = 4096;

std::optional<std::string> readIdentifierFile (const std::filesystem::path& file)
{
    const auto content = readFileText (file, maxIdentifierFileSize);

    if (! content.has_value())
        return std::nullopt;

    const auto text = trimmed (*content);

    if (text.empty() || ! checkedOutsideText (text))
        return std::nullopt;

    return std::string (text);
}
} // namespace

std::optional<std::string> readMachineGuid()
{
    std::vector<std::filesystem::path> sources { "/etc/machine-id", "/var/lib/dbus/machine-id" };

    {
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
    overrideFile = file;
}
} // namespace tessary::platform
