#include "platform/InProcessPipe.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace tessary::platform
{
namespace
{
const std::filesystem::path ownDescriptors { "/proc/self/fd" };

/** "pipe:[<inode>]" for a pipe's end, whatever else for anything else; empty when the descriptor has gone. */
std::string whatIsOpenAt (int descriptor)
{
    std::error_code error;
    return std::filesystem::read_symlink (ownDescriptors / std::to_string (descriptor), error).string();
}
} // namespace

std::vector<int> getOpenDescriptors()
{
    std::vector<int> descriptors;
    const std::unique_ptr<DIR, int (*) (DIR*)> listing (::opendir (ownDescriptors.c_str()), ::closedir);

    if (listing == nullptr)
        return descriptors;

    // The listing is read through a descriptor of its own, which is closed again by the time anyone asks.
    const auto listingsOwn = ::dirfd (listing.get());

    while (const auto* entry = ::readdir (listing.get()))
    {
        const std::string_view name (entry->d_name);
        int descriptor = -1;
        if (std::from_chars (name.data(), name.data() + name.size(), descriptor).ec == std::errc() && descriptor != listingsOwn)
            descriptors.push_back (descriptor);
    }

    std::sort (descriptors.begin(), descriptors.end());
    return descriptors;
}

std::optional<InProcessPipe> InProcessPipe::findOpenedSince (const std::vector<int>& before)
{
    // The ends of each pipe opened since, by the pipe they belong to.
    std::map<std::string, InProcessPipe> pipes;

    for (const auto descriptor : getOpenDescriptors())
    {
        if (std::binary_search (before.begin(), before.end(), descriptor))
            continue;

        const auto target = whatIsOpenAt (descriptor);
        if (target.rfind ("pipe:", 0) != 0)
            continue;

        const auto mode = ::fcntl (descriptor, F_GETFL) & O_ACCMODE;
        auto& pipe = pipes[target];
        (mode == O_WRONLY ? pipe.writeEnd : pipe.readEnd) = descriptor;
    }

    std::optional<InProcessPipe> found;

    for (const auto& [name, pipe] : pipes)
    {
        if (pipe.readEnd < 0 || pipe.writeEnd < 0)
            continue;

        if (found.has_value())
            return std::nullopt;

        found = pipe;
    }

    return found;
}

bool InProcessPipe::writeByte() const
{
    const char byte = 0;
    return ::write (writeEnd, &byte, 1) == 1;
}

bool InProcessPipe::isEmpty() const
{
    int waiting = 0;
    return ::ioctl (readEnd, FIONREAD, &waiting) == 0 && waiting == 0;
}
} // namespace tessary::platform
