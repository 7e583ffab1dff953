#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace tessary::platform
{
/** The first `maxBytes` bytes of `file`, or nothing when it cannot be opened or read (missing, a folder,
    a /proc file of a process that has just ended). Never throws for a read error, unlike a file stream. */
std::optional<std::string> readFileText (const std::filesystem::path& file, std::size_t maxBytes);

/** As readFileText, for a plain file only: nothing for a named pipe, a device, a socket or a folder, whose opening
    or reading could wait for a peer that never comes. */
std::optional<std::string> readPlainFileText (const std::filesystem::path& file, std::size_t maxBytes);
} // namespace tessary::platform
