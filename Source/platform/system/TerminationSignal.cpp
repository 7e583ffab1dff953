#include "platform/system/TerminationSignal.h"

#include <atomic>
#include <cassert>
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace tessary::platform
{
namespace
{
// Read by the signal handler, which may touch nothing but lock-free atomics and write().
std::atomic<int> requestWriteEnd { -1 };
static_assert (std::atomic<int>::is_always_lock_free);

// One object at a time, so one saved handling.
struct sigaction previousHandling {};

void writeRequest (int)
{
    const auto savedErrno = errno;
    if (const int writeEnd = requestWriteEnd.load(); writeEnd >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (writeEnd, &byte, 1); // a full pipe has a request already
    }
    errno = savedErrno;
}
} // namespace

TerminationSignal::TerminationSignal()
{
    assert (requestWriteEnd.load() < 0);

    int ends[2];
    if (::pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    readEnd = ends[0];
    requestWriteEnd.store (ends[1]);

    struct sigaction handling {};
    handling.sa_handler = writeRequest;
    ::sigemptyset (&handling.sa_mask);
    handling.sa_flags = SA_RESTART;
    ::sigaction (SIGTERM, &handling, &previousHandling);
}

TerminationSignal::~TerminationSignal()
{
    if (readEnd < 0)
        return;

    ::sigaction (SIGTERM, &previousHandling, nullptr);
    ::close (requestWriteEnd.exchange (-1));
    ::close (readEnd);
}

bool TerminationSignal::takeRequests()
{
    if (readEnd < 0)
        return false;

    char bytes[64];
    bool requested = false;
    while (::read (readEnd, bytes, sizeof (bytes)) > 0)
        requested = true;

    return requested;
}
} // namespace tessary::platform
