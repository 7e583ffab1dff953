#include "platform/system/SignalPipe.h"

#include <array>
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
// Each signal's pipe's write end, plus one (0: none, as static storage starts). Read by the signal handler, which
// may touch nothing but lock-free atomics and write().
std::array<std::atomic<int>, NSIG> writeEnds {};
static_assert (std::atomic<int>::is_always_lock_free);

// One object per signal at a time, so one saved handling each.
std::array<struct sigaction, NSIG> previousHandling {};

void writeByte (int signal)
{
    const auto savedErrno = errno;
    if (const int writeEnd = writeEnds[static_cast<std::size_t> (signal)].load() - 1; writeEnd >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (writeEnd, &byte, 1); // a full pipe has a byte waiting already
    }
    errno = savedErrno;
}
} // namespace

SignalPipe::SignalPipe (int signalToHandle) : signal (signalToHandle)
{
    assert (signal > 0 && signal < NSIG && writeEnds[static_cast<std::size_t> (signal)].load() == 0);

    int ends[2];
    if (::pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    readEnd = ends[0];
    writeEnds[static_cast<std::size_t> (signal)].store (ends[1] + 1);

    struct sigaction handling {};
    handling.sa_handler = writeByte;
    ::sigemptyset (&handling.sa_mask);
    handling.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    ::sigaction (signal, &handling, &previousHandling[static_cast<std::size_t> (signal)]);
}

SignalPipe::~SignalPipe()
{
    if (readEnd < 0)
        return;

    ::sigaction (signal, &previousHandling[static_cast<std::size_t> (signal)], nullptr);
    ::close (writeEnds[static_cast<std::size_t> (signal)].exchange (0) - 1);
    ::close (readEnd);
}

bool SignalPipe::take()
{
    if (readEnd < 0)
        return false;

    char bytes[64];
    bool came = false;
    while (::read (readEnd, bytes, sizeof (bytes)) > 0)
        came = true;

    return came;
}
} // namespace tessary::platform
