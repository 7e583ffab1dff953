#pragma once

namespace tessary
{
/** When the QR window asks the service whether the new profile exists, counted in one-second ticks from the
    moment the window is shown: at once, then after more than 60 ticks, then whenever more than 10 ticks have
    passed since the last poll, or more than 30 once the count has passed 600. From tick 900 on it asks no
    more, and on tick 902 it tells its owner to stop the timer. From the third poll on, each poll also raises
    the "next" warning unless a warning is already up or the profile has been found.

    Plain counting with no clock, so every decision can be checked tick by tick:
    @code
    QRPollSchedule schedule;
    schedule.start();
    const auto step = schedule.tick (pollInProgress, mayWarn);   // once a second
    if (step.poll) { schedule.notePoll(); ... }
    @endcode */
class QRPollSchedule
{
public:
    /** What one tick asks its owner to do, in this order: stop the timer, hide the no-image warning, raise
        the next warning, poll. */
    struct Step
    {
        bool stopTimer = false;
        bool hideNoImageWarning = false;
        bool showNextWarning = false;
        bool poll = false;
    };

    /** A fresh run: no tick yet, and the first tick polls. */
    void start();

    /** One tick. `pollInProgress` holds the gap count still; `mayWarn` is false while the profile has been
        found or the next or exit warning is up; `noImageWarningVisible` says whether that warning must go
        before the next warning comes. */
    Step tick (bool pollInProgress, bool mayWarn, bool noImageWarningVisible);

    /** A poll has started (from a tick or from the next button): the gap counts from here. */
    void notePoll() noexcept { ticksSincePoll = 0; }

    int getTickCount() const noexcept { return tickCount; }
    int getTicksSincePoll() const noexcept { return ticksSincePoll; }
    bool isSlowPolling() const noexcept { return slowPolling; }

    static constexpr int secondPollGap = 60;
    static constexpr int fastPollGap = 10;
    static constexpr int slowPollGap = 30;
    static constexpr int slowPollingAfter = 600;
    static constexpr int lastPollingTick = 900;

private:
    int tickCount = 0;
    int ticksSincePoll = 0;
    bool firstPollDone = false;
    bool secondPollDone = false;
    bool slowPolling = false;
};
} // namespace tessary
