#pragma once

namespace tessary
{
/** The time-out every web-service request and download uses unless its caller passes another: 300 s. */
inline constexpr int defaultRequestTimeoutMs = 300000;

/** The pause after a failed attempt to open a download: 1 s. */
inline constexpr int defaultRetryPauseMs = 1000;

/** The request time-out in force for this process (defaultRequestTimeoutMs unless a test shortened it).
    Callers that the system runs with "300000 ms" pass this value, so a test can shorten every one of them. */
int getRequestTimeoutMs() noexcept;

/** The pause between download attempts in force for this process (defaultRetryPauseMs unless shortened). */
int getRetryPauseMs() noexcept;

/** Replaces the two values above for the whole process; meant for tests. Any thread. */
void setRequestTimeoutMs (int milliseconds) noexcept;
void setRetryPauseMs (int milliseconds) noexcept;
} // namespace tessary
