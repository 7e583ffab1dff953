#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace tessary
{
/** The bytes of a download into memory and the length the server announced (-1: none, or nothing opened).
    The transfer is complete only when data.getSize() equals totalLength. */
struct DownloadResult
{
    juce::MemoryBlock data;
    std::int64_t totalLength = -1;
};

/** `url` with a leading "http://" (exact case) replaced by "https://". */
juce::String toHttpsAddress (const juce::String& url);

/** Reads `url` into memory. Up to `attempts` GETs until one opens with a 2xx status and announces a length
    (getRetryPauseMs() after each that does not open); then reads it while a watchdog thread publishes
    progress every 100 ms, cancels when `*cancel` becomes true, and cuts the transfer when the received
    count has not changed for `timeoutMs` (a stall). Progress is 1.0 afterwards whenever a stream opened.

    `progress`, `totalBytes`, `remainingBytes` and `cancel` are shared with other threads: every access,
    here and by the caller, must be atomic (std::atomic_ref). Blocks the calling thread. */
DownloadResult downloadToMemory (const juce::String& url, double* progress, std::int64_t* totalBytes,
                                 std::int64_t* remainingBytes, bool* cancel, int attempts, int timeoutMs);

/** The same with a cancel check in place of the flag, asked while connecting and between attempts too, so that a
    cancel ends the call within about 100 ms at any point. A body larger than `maxBytes` (-1: any), announced or
    received, is refused: no further attempt is made, the data holds at most `maxBytes` and, when the length was
    announced, `totalLength` tells it. */
DownloadResult downloadToMemory (const juce::String& url, double* progress, std::int64_t* totalBytes,
                                 std::int64_t* remainingBytes, const std::function<bool()>& cancelRequested,
                                 int attempts, int timeoutMs, std::int64_t maxBytes);

/** The same with private counters and a cancel flag that stays false. */
DownloadResult downloadToMemory (const juce::String& url, double* progress, int attempts, int timeoutMs);
DownloadResult downloadToMemory (const juce::String& url, int attempts, int timeoutMs);

/** Stores `url` as a new "temp_<number><extension>" file in the data folder and returns its full path
    (every backslash doubled), or "" on failure.

    Two attempts to open the address; a body that arrives complete is written to the file; otherwise (no
    stream, no announced length, a short transfer) the fallback fetch stores a complete body or nothing.
    When `*cancel` is set the transfer stops, no fallback runs and the result is "". A body that cannot be
    written is a failure, and a failed call leaves no file behind. `onPercent` (may be empty) hears the
    progress in whole percent from the progress thread. `progress` may be null. Blocks the caller. */
std::string downloadToTempFile (const juce::String& url, std::atomic<double>* progress,
                                const std::atomic<bool>* cancel, const juce::String& extension,
                                const std::function<void (int)>& onPercent);

/** Replaces `file` with `block` whole through the platform's one writer (platform::FileReplacement), creating its
    folder when needed; true only when every byte was written and put in place. */
bool writeBlockToFile (const juce::MemoryBlock& block, const juce::File& file);
} // namespace tessary
