/*
 * Keeps one process-wide set of child numbers behind one recursive lock, which a Hold keeps for
 * its whole life and the other calls take briefly. A thread inside its own Hold can therefore
 * claim without deadlock, while other threads wait.
 */
#include "platform/system/ChildClaims.h"

#include <set>

namespace tessary::platform
{
namespace
{
// Recursive: a claim is made inside the Hold of its fork.
std::recursive_mutex& claimsLock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::set<int>& claimed()
{
    static std::set<int> children;
    return children;
}
} // namespace

ChildClaims::Hold::Hold() : lock (claimsLock()) {}

ChildClaims::Hold::~Hold() = default;

void ChildClaims::claim (int processId)
{
    if (processId <= 0)
        return;

    const std::lock_guard guard (claimsLock());
    claimed().insert (processId);
}

void ChildClaims::release (int processId)
{
    const std::lock_guard guard (claimsLock());
    // The system may give a collected child's number to a later one, which a claim left here would
    // wrongly cover.
    claimed().erase (processId);
}

bool ChildClaims::isClaimed (int processId)
{
    const std::lock_guard guard (claimsLock());
    return claimed().count (processId) > 0;
}
} // namespace tessary::platform
