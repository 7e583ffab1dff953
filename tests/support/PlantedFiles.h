#pragma once

#include <filesystem>
#include <string>

namespace tessary::test
{
/** What someone who can write a folder may put where the application keeps a file of its own. Each makes its
    thing at `path`, whose folder exists, and says whether it could: a device and a file given to another user
    need root, so a test that does not run as root skips those cases. */

/** A socket's file, as a server leaves it when it ends without removing it. */
bool makeSocketFile (const std::filesystem::path& path);

/** A character device with the null device's numbers. */
bool makeDeviceFile (const std::filesystem::path& path);

/** A plain file holding `content` that belongs to another user (nobody). */
bool makeFileOfAnotherUser (const std::filesystem::path& path, const std::string& content);
} // namespace tessary::test
