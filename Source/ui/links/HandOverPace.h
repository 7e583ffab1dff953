#pragma once

#include <chrono>
#include <optional>

namespace tessary
{
/** Paces the hand-overs that a web page asks for (an address it asks the desktop to open outside it): one at a
    time, and at most one in every minimumGap, whatever the page asks; any other is refused. A page may ask for
    hundreds in a moment, and each would start a program of the desktop.

    @code
    if (pace.admit (HandOverPace::Clock::now(), earlierOneStillRuns))
        startTheOpener (address);
    @endcode

    One thread. */
class HandOverPace
{
public:
    using Clock = std::chrono::steady_clock;

    /** The shortest time from the start of one hand-over to the start of the next. */
    static constexpr std::chrono::milliseconds minimumGap { 1000 };

    /** Whether a hand-over may start at `now`, when the last one admitted is still under way or not; counts it
        started when it may. */
    bool admit (Clock::time_point now, bool earlierStillUnderWay);

private:
    std::optional<Clock::time_point> lastStart;
};
} // namespace tessary
