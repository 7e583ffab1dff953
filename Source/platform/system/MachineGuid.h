#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tessary::platform
{
/** The machine's own stable identifier: the text of /etc/machine-id (else /var/lib/dbus/machine-id)
    without surrounding blanks. Empty when no file can be read or the file holds nothing, so the caller's
    fallback runs. Any thread. */
std::optional<std::string> readMachineGuid();

/** Test hook: read the identifier from `file` only (a missing file then counts as unreadable). An empty
    path restores the system files. */
void setMachineGuidFileForTesting (const std::filesystem::path& file);
} // namespace tessary::platform
