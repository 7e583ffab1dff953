#pragma once

#include <mutex>

namespace tessary::platform
{
/** The children of this process that their starter collects itself, by their process number: the
    StrayChildReaper leaves them alone. A child is claimed within the same Hold as the fork that makes it, so that
    no reaper collects it between its birth and its claim, and its claim is released once it has been collected.

    @code
    pid_t child;
    {
        const ChildClaims::Hold hold;
        child = ::fork();
        if (child == 0) { ... }
        ChildClaims::claim (child);
    }
    // ... waitpid (child, ...)
    ChildClaims::release (child);
    @endcode

    Any thread. */
class ChildClaims
{
public:
    /** While it lives, no claim is looked at: a fork made meanwhile is claimed before any reaper sees its child. */
    class Hold
    {
    public:
        Hold();
        ~Hold();

        Hold (const Hold&) = delete;
        Hold& operator= (const Hold&) = delete;

    private:
        std::unique_lock<std::recursive_mutex> lock;
    };

    /** Claims child `processId`; nothing for a number that is not a child's (a failed fork's). */
    static void claim (int processId);

    /** Lets child `processId` go, once its starter has collected it. */
    static void release (int processId);

    /** Whether child `processId` is claimed; to be asked within a Hold. */
    static bool isClaimed (int processId);
};
} // namespace tessary::platform
