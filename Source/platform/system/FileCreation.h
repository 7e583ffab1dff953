#pragma once

#include <cstddef>
#include <filesystem>
#include <span>

namespace tessary::platform
{
/** Creates `file`, which must not exist yet (not even as a dangling link), holding exactly `bytes`, and flushes
    it to disk. With `ownerOnly` the file is born readable and writable by its owner alone: the permissions are
    part of the creating call, so no other user can open it in between. Otherwise it gets the usual
    read-write-for-all less the process's umask. An existing file is never opened, changed or removed.
    False when the file existed or could not be made or written; a file this call created is then removed.
    Any thread. */
bool writeNewFile (const std::filesystem::path& file, std::span<const std::byte> bytes, bool ownerOnly);
} // namespace tessary::platform
