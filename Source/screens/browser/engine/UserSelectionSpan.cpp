#include "screens/browser/engine/UserSelectionSpan.h"

namespace tessary
{
namespace
{
/** Whether `time` comes before `other` on a clock that wraps: the nearer way round decides. */
bool isBefore (std::uint32_t time, std::uint32_t other)
{
    return static_cast<std::int32_t> (time - other) < 0;
}
} // namespace

void UserSelectionSpan::pressed (unsigned int input, std::uint32_t time)
{
    if (held.empty())
        start = time;

    held.insert (input);
}

void UserSelectionSpan::released (unsigned int input, std::uint32_t time)
{
    if (held.erase (input) > 0 && held.empty())
        end = time;
}

void UserSelectionSpan::releasedAll (std::uint32_t time)
{
    if (held.empty())
        return;

    held.clear();
    end = time;
}

bool UserSelectionSpan::contains (std::uint32_t time) const
{
    if (! start || isBefore (time, *start))
        return false;

    return ! held.empty() || ! isBefore (end + answerMs, time);
}
} // namespace tessary
