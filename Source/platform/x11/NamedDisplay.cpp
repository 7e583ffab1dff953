/*
 * Turns the DISPLAY variable into either nothing or a sentence saying why no window can show. An
 * unset or empty name is answered at once; any other is tried in a forked child, whose one-byte
 * answer the parent awaits on a pipe against a fixed deadline. The child is reaped before the
 * result is returned.
 */
#include "platform/x11/NamedDisplay.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tessary::platform
{
namespace
{
enum class Opening
{
    opened,
    refused,
    noAnswer
};

/** Waits until `fd` turns readable, at most until `deadline`; false when it does not. */
bool readableBefore (int fd, std::chrono::steady_clock::time_point deadline)
{
    for (;;)
    {
        // Worked out anew on each pass, so a signal that interrupts the wait does not lengthen it.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now());
        pollfd watched { fd, POLLIN, 0 };
        // A negative timeout would make poll wait without end, so a deadline already passed counts
        // as 0.
        const int ready = ::poll (&watched, 1, (int) std::max<std::chrono::milliseconds::rep> (left.count(), 0));

        if (ready >= 0 || errno != EINTR)
            return ready > 0;
    }
}

/** Opens `named` in a child process, which says on a pipe whether it could and ends; one that has not said so by
    the limit is ended. */
Opening openInAChild (const char* named, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int ends[2];

    if (::pipe2 (ends, O_CLOEXEC) != 0)
        return Opening::refused;

    const pid_t child = ::fork();

    if (child == 0)
    {
        ::close (ends[0]);
        const char opened = XOpenDisplay (named) != nullptr ? 1 : 0;
        [[maybe_unused]] const auto told = ::write (ends[1], &opened, 1);
        ::_exit (0);
    }

    ::close (ends[1]);

    if (child < 0)
    {
        ::close (ends[0]);
        return Opening::refused;
    }

    char opened = 0;
    const bool answered = readableBefore (ends[0], deadline);
    // A child that died without writing also ends the wait, as the parent has closed its own
    // writing end: read then gives 0 bytes, which counts as refused.
    const bool told = answered && ::read (ends[0], &opened, 1) == 1;
    ::close (ends[0]);

    if (! answered)
        ::kill (child, SIGKILL);

    // Reaps the child so that no zombie stays; a signal only restarts the wait.
    while (::waitpid (child, nullptr, 0) < 0 && errno == EINTR)
    {
    }

    if (! answered)
        return Opening::noAnswer;

    return told && opened != 0 ? Opening::opened : Opening::refused;
}
} // namespace

std::optional<std::string> whyNoWindowCanShow (std::chrono::milliseconds limit)
{
    const char* const named = std::getenv ("DISPLAY");

    if (named == nullptr)
        return "no display is named (DISPLAY is not set)";

    if (*named == '\0')
        return "no display is named (DISPLAY is empty)";

    const auto display = std::string ("the display \"") + named + "\" (DISPLAY)";

    switch (openInAChild (named, limit))
    {
        case Opening::opened: return std::nullopt;
        case Opening::refused: break;
        case Opening::noAnswer:
        {
            char seconds[32];
            // Drops trailing zeros: 5000 ms reads "5", 1500 ms "1.5".
            std::snprintf (seconds, sizeof (seconds), "%g", std::chrono::duration<double> (limit).count());
            return display + " does not answer within " + seconds + " s";
        }
    }

    return display + " cannot be opened";
}
} // namespace tessary::platform
