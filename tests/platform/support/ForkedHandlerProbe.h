#pragma once

#include <atomic>

namespace tessary::test
{
/** Tells whether a signal handler of this process runs in a process forked from it before that process has
    become its program. While the probe exists, this process handles SIGWINCH (ignored by default, so a program
    that meets it pending is untouched), and every child of its forks raises SIGWINCH in itself at once, inside
    the fork; the probe counts the handler's calls made in any process but this one.

    @code
    const ForkedHandlerProbe probe;
    startSomething(); // and wait until the started program runs
    EXPECT_EQ (probe.callsInChildren(), 0);
    @endcode

    One probe at a time; the test's forks are made by one thread. */
class ForkedHandlerProbe
{
public:
    /** Throws when the counter shared with the children cannot be made. */
    ForkedHandlerProbe();
    ~ForkedHandlerProbe();

    ForkedHandlerProbe (const ForkedHandlerProbe&) = delete;
    ForkedHandlerProbe& operator= (const ForkedHandlerProbe&) = delete;

    /** How often the handler ran in a forked process so far. */
    int callsInChildren() const noexcept;

private:
    std::atomic<int>* calls = nullptr; // in memory shared with every child
};
} // namespace tessary::test
