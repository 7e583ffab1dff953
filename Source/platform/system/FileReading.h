#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace tessary::platform
{
/** The first `maxBytes` bytes of `file`, or nothing when it cannot be opened or read (missing, a folder,
    a /proc file of a process that has just ended). Never throws for a read error, unlike a file stream. */
std::optional<std::string> readFileText (const std::filesystem::path& file, std::size_t maxBytes);

/** Who must own a file that the plain-file readers below read. */
enum class FileOwner
{
    anyone,
    thisUser ///< the effective user of this process
};

/** Hands the content of `file`, when it is a plain file of `owner`, to `take` in pieces, in order, as far as the
    file reached when it was opened; `take` returns false to stop. False when something else stands there (missing,
    a folder, a link, a named pipe, a device, a socket), the file cannot be read, or `take` stopped.

    For the application's own files in its data folder, where anyone who can write there may put anything: a
    link at that name is not followed, and nothing is waited for, so that a named pipe or a device put there can
    neither hold the caller nor feed it without end; and the memory the reading takes stays the same whatever the
    file's size. Never throws. Any thread. */
bool readPlainFileInPieces (const std::filesystem::path& file, FileOwner owner,
                            const std::function<bool (std::span<const char> piece)>& take);

/** The whole content of `file`, read as readPlainFileInPieces() reads it, when it holds at most `maxBytes` bytes;
    nothing otherwise. */
std::optional<std::string> readPlainFile (const std::filesystem::path& file, std::size_t maxBytes, FileOwner owner);

/** Whether what stands at `file` (a link itself, not what it leads to) belongs to the effective user of this
    process; false when nothing stands there. */
bool isOwnedByThisUser (const std::filesystem::path& file);
} // namespace tessary::platform
