#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tessary::test
{
/** A display that takes connections and never answers, as a frozen X server or a forwarding whose other end has
    gone does: a listening socket that never answers, on a Unix socket where X servers keep theirs, or on the TCP
    port of its display number at 127.0.0.1. Connecting succeeds; the server's greeting never comes.

    @code
    SilentDisplay silent (SilentDisplay::Transport::tcp);
    ScopedEnvironment useIt ("DISPLAY", silent.getName());
    @endcode */
class SilentDisplay
{
public:
    enum class Transport
    {
        unixSocket,
        tcp
    };

    /** Listens on the first display number that is free for `transport`; throws when none is. */
    explicit SilentDisplay (Transport transport);
    ~SilentDisplay();

    SilentDisplay (const SilentDisplay&) = delete;
    SilentDisplay& operator= (const SilentDisplay&) = delete;

    /** As DISPLAY takes it: ":<number>" or "127.0.0.1:<number>". */
    const std::string& getName() const noexcept { return name; }

    /** How many clients have connected so far; they are kept waiting, unanswered, as before. */
    std::size_t countConnections();

private:
    int listener = -1;
    std::string socketFile, name;
    std::vector<int> connections;
};
} // namespace tessary::test
