/*
 * Holds the process-wide request time-out and retry pause in two independent atomics, so any
 * thread may read or replace either; values are stored as given.
 */
#include "service/ServiceTimeouts.h"

#include <atomic>

namespace tessary
{
namespace
{
std::atomic<int> requestTimeoutMs { defaultRequestTimeoutMs };
std::atomic<int> retryPauseMs { defaultRetryPauseMs };
} // namespace

int getRequestTimeoutMs() noexcept { return requestTimeoutMs.load(); }
int getRetryPauseMs() noexcept { return retryPauseMs.load(); }
void setRequestTimeoutMs (int milliseconds) noexcept { requestTimeoutMs.store (milliseconds); }
void setRetryPauseMs (int milliseconds) noexcept { retryPauseMs.store (milliseconds); }
} // namespace tessary
