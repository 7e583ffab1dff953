/*
 * Plants a socket, a device node or another user's file at a path the test chooses, and turns
 * failed system calls into false so that the caller can skip the case.
 */
#include "PlantedFiles.h"

#include <atomic>
#include <fstream>
#include <system_error>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace tessary::test
{
namespace
{
constexpr uid_t nobody = 65534;
} // namespace

bool makeSocketFile (const std::filesystem::path& path)
{
    // A socket's address is short: it is made under a short name in the temporary folder, then moved.
    static std::atomic<int> made { 0 };
    const auto shortPlace = std::filesystem::temp_directory_path()
                          / ("tessary-socket-" + std::to_string (::getpid()) + "-" + std::to_string (made++));

    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The size must stay below that of sun_path so that a zero byte is left to end the address:
    // copy() writes none itself and relies on the cleared struct.
    if (shortPlace.string().size() >= sizeof (address.sun_path))
        return false;
    shortPlace.string().copy (address.sun_path, sizeof (address.sun_path) - 1);

    const int server = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // When socket() fails, server is -1, so bind fails too and nothing is moved.
    const bool bound = ::bind (server, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
    ::close (server);

    std::error_code failed;
    if (bound)
        std::filesystem::rename (shortPlace, path, failed);
    return bound && ! failed;
}

bool makeDeviceFile (const std::filesystem::path& path)
{
    return ::mknod (path.c_str(), S_IFCHR | 0600, ::makedev (1, 3)) == 0;
}

bool makeFileOfAnotherUser (const std::filesystem::path& path, const std::string& content)
{
    return (std::ofstream (path) << content).good() && ::chown (path.c_str(), nobody, nobody) == 0;
}
} // namespace tessary::test
