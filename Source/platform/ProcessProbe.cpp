/*
 * Tells whether a program of a given name runs by walking the numbered folders of /proc and
 * comparing two names per process, the kernel's short one and the file name of its first
 * command-line word.
 */
#include "platform/ProcessProbe.h"

#include "platform/TextHelpers.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tessary::platform
{
namespace
{
bool isProcessFolderName (const std::string& name)
{
    return ! name.empty() && name.find_first_not_of ("0123456789") == std::string::npos;
}

std::string readSmallFile (const std::filesystem::path& file)
{
    std::ifstream stream (file, std::ios::binary);
    return { std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>() };
}

// The words of a command line end in NUL bytes and both kinds of slash split a path, so
// "/opt/a/tool\0-x" gives "tool" and "C:\a\tool.exe" gives "tool.exe". The result points into the
// caller's text, which must outlive it.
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
    std::filesystem::directory_iterator processes ("/proc", error);

    if (error)
        return false;

    for (const auto& entry : processes)
    {
        if (! isProcessFolderName (entry.path().filename().string()))
            continue;

        // A process may end while it is looked at; its files then read as empty and simply do not match.
        const auto name = readSmallFile (entry.path() / "comm");

        if (equalsIgnoringAsciiCase (trimmed (name), executableName))
            return true;

        // The kernel cuts comm to 15 characters, so a longer name can match only here.
        const auto commandLine = readSmallFile (entry.path() / "cmdline");

        if (equalsIgnoringAsciiCase (firstCommandWordFileName (commandLine), executableName))
            return true;
    }

    return false;
}
} // namespace tessary::platform
