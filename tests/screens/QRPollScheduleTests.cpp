/*
 * Steps a QRPollSchedule by hand, one tick() per timer tick, and checks on which ticks it asks for
 * a poll, a warning or the end of the timer. No real time passes, so the numbers below are tick
 * counts starting at 1. The three arguments of tick() tell it whether a poll is running, whether a
 * next warning may be raised, and whether the no-image warning is up.
 */
#include "screens/qr/QRPollSchedule.h"

#include <gtest/gtest.h>

#include <vector>

namespace tessary
{
namespace
{
struct Run
{
    // Tick numbers, in rising order; `stoppedAt` stays 0 if the schedule never asked to stop.
    std::vector<int> polls, warnings;
    int stoppedAt = 0;
};

/** Ticks a fresh schedule `ticks` times with nobody pressing next, the way the window does: warnings are
    allowed until one is up, and a raised next warning stays up for `warningStaysTicks`. */
Run runTicks (int ticks, int warningStaysTicks = 0)
{
    QRPollSchedule schedule;
    schedule.start();
    Run run;
    int warningUntil = 0;

    for (int tick = 1; tick <= ticks && run.stoppedAt == 0; ++tick)
    {
        // With `warningStaysTicks` 0 the next tick may warn again. With 1000, a warning at tick 73
        // blocks others until tick 1073.
        const auto step = schedule.tick (false, tick >= warningUntil, false);
        if (step.poll)
            run.polls.push_back (tick);
        if (step.showNextWarning)
        {
            run.warnings.push_back (tick);
            warningUntil = tick + warningStaysTicks;
        }
        if (step.stopTimer)
            run.stoppedAt = tick;
    }
    return run;
}

std::vector<int> expectedPolls()
{
    // Two early polls, 49 from 73 to 601 and 9 from 632 to 880 make 60. The next would fall on
    // 911, after the stop at 902.
    std::vector<int> polls { 1, 62 };
    for (int tick = 73; tick <= 601; tick += 11)
        polls.push_back (tick);
    for (int tick = 632; tick <= 880; tick += 31)
        polls.push_back (tick);
    return polls;
}
} // namespace

TEST (QRPollSchedule, PollsAtOneThenSixtyTwoThenEveryElevenThenEveryThirtyOneAndStopsAt902)
{
    const auto run = runTicks (1000);

    EXPECT_EQ (run.polls, expectedPolls());
    EXPECT_EQ (run.polls.size(), 60u);
    EXPECT_EQ (run.polls.back(), 880);
    EXPECT_EQ (run.stoppedAt, 902);
}

TEST (QRPollSchedule, SlowPollingStartsOnTick602)
{
    QRPollSchedule schedule;
    schedule.start();
    for (int tick = 1; tick <= 601; ++tick)
        schedule.tick (false, false, false);
    EXPECT_FALSE (schedule.isSlowPolling());

    schedule.tick (false, false, false);
    EXPECT_TRUE (schedule.isSlowPolling());
}

TEST (QRPollSchedule, NextWarningComesFirstWithThePollOfTick73AndNotBefore)
{
    const auto run = runTicks (100, 1000);

    ASSERT_FALSE (run.warnings.empty());
    EXPECT_EQ (run.warnings.front(), 73);
    EXPECT_EQ (run.warnings.size(), 1u) << "no second warning while the first is up";
}

TEST (QRPollSchedule, EveryPollFromTheThirdWarnsWhenNoWarningIsUp)
{
    const auto run = runTicks (1000);

    const auto polls = expectedPolls();
    // Skips the polls at 1 and 62, which raise no warning.
    const std::vector<int> expected (polls.begin() + 2, polls.end());
    EXPECT_EQ (run.warnings, expected);
}

TEST (QRPollSchedule, NoImageWarningGivesWayOnlyInFastPolling)
{
    QRPollSchedule schedule;
    schedule.start();
    bool hiddenInFast = false, hiddenInSlow = false;
    for (int tick = 1; tick <= 899; ++tick)
    {
        // The phase is read after the tick, so tick 602 already counts as slow.
        const auto step = schedule.tick (false, true, true);
        (schedule.isSlowPolling() ? hiddenInSlow : hiddenInFast) |= step.hideNoImageWarning;
        if (step.hideNoImageWarning)
        {
            EXPECT_TRUE (step.showNextWarning);
        }
    }
    EXPECT_TRUE (hiddenInFast);
    EXPECT_FALSE (hiddenInSlow);
}

TEST (QRPollSchedule, APollOutsideTheTickRestartsTheElevenTickGap)
{
    QRPollSchedule schedule;
    schedule.start();
    std::vector<int> polls;
    for (int tick = 1; tick <= 100; ++tick)
    {
        if (tick == 70)
            schedule.notePoll(); // the next button, between ticks 69 and 70
        if (schedule.tick (false, false, false).poll)
            polls.push_back (tick);
    }
    // Tick 70 is the first after the noted poll and tick 80 the eleventh, so the poll due at 73
    // moves to 80 and the next to 91.
    EXPECT_EQ (polls, (std::vector<int> { 1, 62, 80, 91 }));
}

TEST (QRPollSchedule, TicksWhileAPollRunsDoNotCountTowardsTheGap)
{
    QRPollSchedule schedule;
    schedule.start();
    // The first tick polls and sets the count to 0; the running poll then holds it there.
    schedule.tick (false, false, false);
    for (int tick = 2; tick <= 200; ++tick)
        EXPECT_FALSE (schedule.tick (true, false, false).poll) << tick;
    EXPECT_EQ (schedule.getTicksSincePoll(), 0);
}

TEST (QRPollSchedule, StartingAgainBeginsAFreshRun)
{
    QRPollSchedule schedule;
    schedule.start();
    // 700 ticks reach slow polling but not the stop, so start() has both a count and a phase to
    // reset.
    for (int tick = 1; tick <= 700; ++tick)
        schedule.tick (false, false, false);

    schedule.start();
    EXPECT_EQ (schedule.getTickCount(), 0);
    EXPECT_FALSE (schedule.isSlowPolling());
    EXPECT_TRUE (schedule.tick (false, false, false).poll);
}
} // namespace tessary
