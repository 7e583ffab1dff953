/*
 * Turns counted timer ticks into one atomic flag that a download can poll.
 */
#include "update/DownloadTimer.h"

namespace tessary
{
DownloadTimer* DownloadTimer::getInstance()
{
    static DownloadTimer instance;
    return &instance;
}

void DownloadTimer::reset()
{
    stopTimer();
    tickCount = 0;
    timedOut = false;
}

void DownloadTimer::timerCallback()
{
    if (tickCount.load() < tickLimit)
    {
        ++tickCount;
        return;
    }

    // Callbacks 1 to 45 only count; the 46th gets here.
    stopTimer();
    tickCount = 0;
    timedOut = true;
}
} // namespace tessary
