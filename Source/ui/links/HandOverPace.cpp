/*
 * Admits or refuses hand-overs by the last admitted start.
 */
#include "ui/links/HandOverPace.h"

namespace tessary
{
bool HandOverPace::admit (Clock::time_point now, bool earlierStillUnderWay)
{
    if (earlierStillUnderWay || (lastStart.has_value() && now - *lastStart < minimumGap))
        return false;

    // Refusals don't move this, so repeated asking never prolongs the wait.
    lastStart = now;
    return true;
}
} // namespace tessary
