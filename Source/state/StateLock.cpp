/*
 * Holds the process's single state mutex, created on first use.
 */
#include "state/StateLock.h"

namespace tessary
{
std::recursive_mutex& getStateLock() noexcept
{
    static std::recursive_mutex lock;
    return lock;
}
} // namespace tessary
