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
} // namespace tessary::platform
