#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

namespace tessary
{
/** The watchdog that gives the installer download a fixed time. The update flow resets it, starts it at
    tickIntervalMs, hands getTimedOutFlag() to downloadToTempFile as the cancel flag, and resets it again
    when the download is over. On the tick after tickLimit ticks (46 s) it stops itself and sets the flag.

    timerCallback runs on the message thread; reset and the flag may be used from the download worker. */
class DownloadTimer : public juce::Timer
{
public:
    static constexpr int tickLimit = 45;
    static constexpr int tickIntervalMs = 1000;

    /** The one watchdog of the process. */
    static DownloadTimer* getInstance();

    /** Stops the timer, sets the tick count to 0 and clears the timed-out flag. Any thread. */
    void reset();

    /** Counts one tick, or, once tickLimit ticks have passed, stops the timer and sets the flag. */
    void timerCallback() override;

    /** The timed-out flag, to be handed to a download as its cancel flag. */
    const std::atomic<bool>* getTimedOutFlag() const noexcept { return &timedOut; }

    bool hasTimedOut() const noexcept { return timedOut.load(); }
    int getTickCount() const noexcept { return tickCount.load(); }

private:
    std::atomic<bool> timedOut { false };
    std::atomic<int> tickCount { 0 };
};
} // namespace tessary
