#include "platform/system/ProcessProbe.h"

#include "platform/system/FileReading.h"
#include "platform/system/TextHelpers.h"

#include <filesystem>
#include <string>

namespace tessary::platform
{
namespace
{
// A process's name and first command-line word lie well within this; longer command lines are cut.
constexpr std::size_t maxBytesRead = 64 * 1024;

bool isProcessFolderName (const std::string& name)
{
    return ! name.empty() && name.find_first_not_of ("0123456789") == std::string::npos;
}

// A process can end while its files are read; they then read as empty and simply do not match.
std::string readProcessFile (const std::filesystem::path& file)
{
    return readFileText (file, maxBytesRead).value_or (std::string());
}

std::string_view firstCommandWordFileName (std::string_view commandLine)
{
    const auto firstWord = commandLine.substr (0, commandLine.find ('\0'));
    const auto separator = firstWord.find_last_of ("/\\");
    return separator == std::string_view::npos ? firstWord : firstWord.substr (separator + 1);
}
} // namespace

bool isProcessRunning (std::string_view executableName)
{
    if (executableName.empty())
        return false;

    std::error_code error;

    for (std::filesystem::directory_iterator entry ("/proc", error), end; ! error && entry != end; entry.increment (error))
    {
        if (! isProcessFolderName (entry->path().filename().string()))
            continue;

        const auto name = readProcessFile (entry->path() / "comm");

        if (equalsIgnoringAsciiCase (trimmed (name), executableName))
            return true;

        const auto commandLine = readProcessFile (entry->path() / "cmdline");

        if (equalsIgnoringAsciiCase (firstCommandWordFileName (commandLine), executableName))
            return true;
    }

    return false;
}
} // namespace tessary::platform
