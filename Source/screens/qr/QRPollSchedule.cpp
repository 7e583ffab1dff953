/*
 * Turns a plain count of ticks into orders for the QR window: start() opens a run, tick() is
 * called once per timer interval, and notePoll() restarts the gap that decides the next poll.
 */
#include "screens/qr/QRPollSchedule.h"

namespace tessary
{
void QRPollSchedule::start()
{
    tickCount = 0;
    ticksSincePoll = secondPollGap + 1;
    firstPollDone = false;
    secondPollDone = false;
    slowPolling = false;
}

QRPollSchedule::Step QRPollSchedule::tick (bool pollInProgress, bool mayWarn, bool noImageWarningVisible)
{
    Step step;
    step.stopTimer = tickCount > lastPollingTick;

    if (tickCount > slowPollingAfter)
        slowPolling = true;

    ++tickCount;
    // With no other poll in between, tick 1 leaves the gap at 0 and tick 62 makes it 61, the first
    // value above 60.
    if (! pollInProgress)
        ++ticksSincePoll;

    if (tickCount >= lastPollingTick)
        return step;

    if (! firstPollDone)
    {
        step.poll = true;
        firstPollDone = true;
    }
    else if (! secondPollDone)
    {
        if (ticksSincePoll > secondPollGap)
        {
            step.poll = true;
            secondPollDone = true;
        }
    }
    else if (ticksSincePoll > (slowPolling ? slowPollGap : fastPollGap))
    {
        step.poll = true;
        if (mayWarn)
        {
            step.hideNoImageWarning = noImageWarningVisible && ! slowPolling;
            step.showNextWarning = true;
        }
    }

    if (step.poll)
        notePoll();

    return step;
}
} // namespace tessary
