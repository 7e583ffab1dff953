/*
 * Checks file modes with Linux calls: a umask held for a scope, an inotify watch on attribute
 * changes and a mode lookup. The watch listens from its constructor on, so it must exist before
 * the files are made; sawChange drains the event queue into a flag that stays set.
 */
#include "FileModeWatch.h"

#include <cerrno>
#include <stdexcept>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tessary::test
{
ScopedUmask::ScopedUmask (unsigned mask) : previous (::umask (static_cast<mode_t> (mask))) {}

ScopedUmask::~ScopedUmask() { ::umask (static_cast<mode_t> (previous)); }

MetadataChangeWatch::MetadataChangeWatch (const std::filesystem::path& folder)
    : fd (::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
{
    if (fd < 0 || ::inotify_add_watch (fd, folder.c_str(), IN_ATTRIB) < 0)
    {
        // No destructor runs for an object whose constructor throws.
        if (fd >= 0)
            ::close (fd);

        throw std::runtime_error ("cannot watch " + folder.string());
    }
}

MetadataChangeWatch::~MetadataChangeWatch() { ::close (fd); }

bool MetadataChangeWatch::sawChange()
{
    alignas (inotify_event) char buffer[4096];

    for (;;)
    {
        const auto got = ::read (fd, buffer, sizeof (buffer));

        if (got > 0)
            changed = true; // only IN_ATTRIB is asked for
        else if (got < 0 && errno == EINTR)
            continue;
        else
            return changed; // EAGAIN: the queue is empty
    }
}

int permissionBits (const std::filesystem::path& file)
{
    struct stat status {};

    if (::lstat (file.c_str(), &status) != 0)
        return -1;

    // Drops the file type: 0100600 gives 0600.
    return static_cast<int> (status.st_mode & 07777);
}
} // namespace tessary::test
