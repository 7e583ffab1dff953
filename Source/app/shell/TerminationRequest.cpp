#include "app/shell/TerminationRequest.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace tessary
{
namespace
{
// Read by the signal handler, which may touch nothing but lock-free atomics and write().
std::atomic<int> requestWriteEnd { -1 };
static_assert (std::atomic<int>::is_always_lock_free);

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

TerminationRequest::TerminationRequest (std::function<void()> handler)
    : onRequest (std::move (handler))
{
    jassert (requestWriteEnd.load() < 0); // one at a time

    int ends[2];
    if (::pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // SIGTERM then ends the process as it would anyway

    readEnd = ends[0];
    requestWriteEnd.store (ends[1]);

    juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int) { handlePendingRequests(); }, POLLIN);

    struct sigaction handling {};
    handling.sa_handler = writeRequest;
    sigemptyset (&handling.sa_mask);
    handling.sa_flags = SA_RESTART;
    ::sigaction (SIGTERM, &handling, &previousHandling);
}

TerminationRequest::~TerminationRequest()
{
    if (readEnd < 0)
        return;

    ::sigaction (SIGTERM, &previousHandling, nullptr);
    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    ::close (requestWriteEnd.exchange (-1));
    ::close (readEnd);
}

void TerminationRequest::handlePendingRequests()
{
    // Several signals before the loop came round make one request.
    char bytes[64];
    bool requested = false;
    while (::read (readEnd, bytes, sizeof (bytes)) > 0)
        requested = true;

    if (requested && onRequest != nullptr)
        onRequest();
}
} // namespace tessary
