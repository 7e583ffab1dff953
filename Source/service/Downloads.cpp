/*
 * Downloads an address into memory or into a new temporary file. In both cases the calling thread
 * reads the body while a second thread polls the stream's counts, publishes progress and cancels
 * the stream on request. A done signal ends that polling, and the thread is joined before the
 * stream and the locals it refers to go away. The in-memory download also detects stalls in its
 * polling thread; the file download instead turns to a separate fetch when the body is missing or
 * short.
 */
#include "service/Downloads.h"

#include "core/AppInfo.h"
#include "platform/system/FileReplacement.h"
#include "service/FileFetcher.h"
#include "service/HttpStream.h"
#include "service/ServiceTimeouts.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace tessary
{
namespace
{
using Clock = std::chrono::steady_clock;

// Paces the progress updates, the cancel checks and the steps of a retry pause alike.
constexpr auto watchdogInterval = std::chrono::milliseconds (100);
constexpr int tempFileAttempts = 2;
constexpr int fallbackAttempts = 2;

/** Sleeps one watchdog interval, or less when the reading side finishes. */
class DoneSignal
{
public:
    void set()
    {
        {
            // The flag changes under the mutex, so a waiter that has just tested it but is not yet
            // asleep cannot miss the wake-up.
            std::lock_guard lock (mutex);
            done = true;
        }
        wake.notify_all();
    }

    bool isSet()
    {
        std::lock_guard lock (mutex);
        return done;
    }

    // True once the reading side has finished, false after a full interval. The predicate absorbs
    // spurious wake-ups and returns at once when the flag was set before the wait began.
    bool waitInterval()
    {
        std::unique_lock lock (mutex);
        return wake.wait_for (lock, watchdogInterval, [this] { return done; });
    }

private:
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
};

struct Counts
{
    std::int64_t total = -1;
    std::int64_t remaining = -1;

    double fraction() const
    {
        // An announced empty file is complete; no announced length shows no progress.
        if (total == 0)
            return 1.0;

        // With a total of 200 and 50 remaining this is 1 - 0.25 = 0.75. Without an announced
        // length both counts are -1, their quotient is 1 and the result is 0.
        return 1.0 - static_cast<double> (remaining) / static_cast<double> (total);
    }
};

// Called from the polling thread while another thread reads the body, so the stream's getters have
// to allow that. A total of 1000 at position 400 leaves 600.
Counts readCounts (const HttpStream& stream)
{
    Counts counts;
    counts.total = stream.getTotalLength();
    counts.remaining = counts.total < 0 ? -1 : counts.total - stream.getPosition();
    return counts;
}

bool isSuccessStatus (int status) { return status >= 200 && status <= 299; }

/** Sleeps `pause`, in steps short enough to notice a cancel soon. */
void pauseUnlessCancelled (std::chrono::milliseconds pause, const std::function<bool()>& cancelRequested)
{
    const auto end = Clock::now() + pause;

    // The last step is cut to the time left: a pause of 250 ms sleeps about 100, 100 and 50 ms. If
    // the end passes between the test and the subtraction, the duration is negative and sleep_for
    // returns at once. An empty cancel function means that the pause runs to its end.
    while (Clock::now() < end && ! (cancelRequested && cancelRequested()))
        std::this_thread::sleep_for (std::min<Clock::duration> (watchdogInterval, end - Clock::now()));
}

/** Up to `attempts` GETs until one opens with a 2xx status and announces a length greater than 0.
    Each attempt replaces the previous stream; the last one may be null or lack a length. A cancel or a
    body refused as too large ends the attempts at once (`length` then tells an announced size). */
std::unique_ptr<HttpStream> openWithRetries (const juce::String& address, int attempts, int timeoutMs,
                                             std::int64_t& length,
                                             const std::function<bool()>& cancelRequested = {},
                                             std::int64_t maxBytes = -1)
{
    std::unique_ptr<HttpStream> stream;
    length = -1;

    for (int made = 0; length <= 0 && made < attempts; ++made)
    {
        HttpStream::Options options;
        options.connectTimeoutMs = timeoutMs;
        options.inactivityTimeoutMs = timeoutMs;
        options.cancelRequested = cancelRequested;
        options.maxBodyBytes = maxBytes;
        stream = std::make_unique<HttpStream> (address.toStdString(), options);

        // An error page is not the file; treat it as an attempt that did not open.
        if (stream->open() && isSuccessStatus (stream->getStatusCode()))
        {
            length = stream->getTotalLength();
            // A length above 0 ends the loop here. With -1 or 0 the next attempt follows without a
            // pause, and if this was the last one, the open stream still goes to the caller.
            continue;
        }

        // Asked before reset() destroys the stream that knows the answer.
        const bool hopeless = stream->isCancelled() || stream->isTooLarge();

        if (stream->isTooLarge())
            length = stream->getTotalLength();

        stream.reset();

        if (hopeless)
            break;

        pauseUnlessCancelled (std::chrono::milliseconds (getRetryPauseMs()), cancelRequested);
    }

    return stream;
}

juce::String doubleBackslashes (const juce::String& path)
{
    return path.replace ("\\", "\\\\");
}
} // namespace

juce::String toHttpsAddress (const juce::String& url)
{
    return url.startsWith ("http://") ? "https" + url.substring (4) : url;
}

DownloadResult downloadToMemory (const juce::String& url, double* progress, std::int64_t* totalBytes,
                                 std::int64_t* remainingBytes, bool* cancel, int attempts, int timeoutMs)
{
    // The flag is a plain bool that another thread may set, so each check reads it atomically. It
    // is dereferenced each time and must not be null. The final -1 sets no size limit.
    return downloadToMemory (url, progress, totalBytes, remainingBytes,
                             [cancel] { return std::atomic_ref<bool> (*cancel).load(); }, attempts, timeoutMs, -1);
}

DownloadResult downloadToMemory (const juce::String& url, double* progress, std::int64_t* totalBytes,
                                 std::int64_t* remainingBytes, const std::function<bool()>& cancelRequested,
                                 int attempts, int timeoutMs, std::int64_t maxBytes)
{
    DownloadResult result;
    // Cleared before connecting, so that a thread polling the counters does not see an earlier
    // download's numbers.
    std::atomic_ref<std::int64_t> (*totalBytes).store (0);
    std::atomic_ref<std::int64_t> (*remainingBytes).store (0);

    auto stream = openWithRetries (toHttpsAddress (url), attempts, timeoutMs, result.totalLength, cancelRequested,
                                   maxBytes);

    // Without a stream the data stays empty and progress keeps the value the caller left in it.
    if (stream == nullptr)
        return result;

    // From here the watchdog decides about stalls, so that a trickle that never pauses is never cut.
    stream->setInactivityTimeoutMs (0);
    DoneSignal done;

    std::thread watchdog ([&]
    {
        auto lastChange = Clock::now();
        std::int64_t lastRemaining = 0;

        do
        {
            const auto counts = readCounts (*stream);
            // An unannounced length is -1 internally but is published as 0.
            std::atomic_ref<std::int64_t> (*totalBytes).store (std::max<std::int64_t> (0, counts.total));
            std::atomic_ref<std::int64_t> (*remainingBytes).store (std::max<std::int64_t> (0, counts.remaining));

            if (cancelRequested())
            {
                stream->cancel();
                break;
            }

            // A changed count restarts the stall clock, so a slow transfer goes on as long as
            // bytes keep arriving.
            if (counts.remaining != lastRemaining)
            {
                lastChange = Clock::now();
                lastRemaining = counts.remaining;
            }

            // With a timeout of 5000 ms and rounds 100 ms apart, about fifty rounds with the same
            // count cut the transfer.
            if (Clock::now() - lastChange >= std::chrono::milliseconds (timeoutMs))
            {
                stream->cancel();
                break;
            }

            std::atomic_ref<double> (*progress).store (counts.fraction());

            if (counts.remaining == 0)
                break;
        }
        while (! done.waitInterval());
    });

    // The stream's own inactivity timeout is off by now, so a stalled read relies on the
    // watchdog's cancel to return.
    stream->readAll (result.data);
    // Wakes the watchdog in mid-interval, so a finished download does not wait out the rest of it.
    done.set();
    // Joined before the final store, so that no late fraction can overwrite the 1.0.
    watchdog.join();
    std::atomic_ref<double> (*progress).store (1.0);
    return result;
}

DownloadResult downloadToMemory (const juce::String& url, double* progress, int attempts, int timeoutMs)
{
    std::int64_t total = 0, remaining = 0;
    bool cancel = false;
    return downloadToMemory (url, progress, &total, &remaining, &cancel, attempts, timeoutMs);
}

DownloadResult downloadToMemory (const juce::String& url, int attempts, int timeoutMs)
{
    double progress = 0.0;
    return downloadToMemory (url, &progress, attempts, timeoutMs);
}

std::string downloadToTempFile (const juce::String& url, std::atomic<double>* progress,
                                const std::atomic<bool>* cancel, const juce::String& extension,
                                const std::function<void (int)>& onPercent)
{
    const auto address = toHttpsAddress (url);
    // A null flag means that the call cannot be cancelled.
    const auto isCancelled = [cancel] { return cancel != nullptr && cancel->load(); };
    const auto setProgress = [progress] (double value) { if (progress != nullptr) progress->store (value); };

    std::int64_t length = -1;
    auto stream = openWithRetries (address, tempFileAttempts, getRequestTimeoutMs(), length);
    juce::MemoryBlock block;

    if (stream != nullptr)
    {
        DoneSignal done;

        std::thread progressThread ([&]
        {
            do
            {
                const auto counts = readCounts (*stream);

                if (isCancelled())
                {
                    stream->cancel();
                    break;
                }

                setProgress (counts.fraction());

                // The cast drops the fraction, so 0.759 is heard as 75. The same number can be
                // heard in several rounds when little arrives between them.
                if (onPercent)
                    onPercent (static_cast<int> (counts.fraction() * 100.0));

                if (counts.remaining == 0)
                    break;
            }
            while (! done.waitInterval());
        });

        length = stream->getTotalLength();

        // Without an announced length there is nothing to check completeness against, so the body
        // is not read here and the fallback fetch takes over.
        if (length > 0)
            stream->readAll (block);

        done.set();
        progressThread.join();
    }

    const auto folder = getProgramDataFolder();
    folder.createDirectory();
    const auto path = createUniqueFile (folder.getFullPathName().toStdString(), "temp_", extension.toStdString());

    if (path.empty())
    {
        setProgress (0.0);
        return {};
    }

    const juce::File file (path.string());
    bool stored = false;

    // With 1000 bytes announced and 990 received, the fallback fetches the file anew. A complete
    // body that cannot be written does not reach the fallback: stored stays false and the cleanup
    // below follows.
    if (length > 0 && static_cast<std::int64_t> (block.getSize()) == length && ! isCancelled())
        stored = writeBlockToFile (block, file);
    else if (! isCancelled())
        stored = fetchCompleteFile (address.toStdString(), path, fallbackAttempts);

    // The flag is asked again because a cancel may arrive during the write or the fetch; a file
    // that was already stored is then deleted too.
    if (! stored || isCancelled())
    {
        file.deleteFile();
        setProgress (0.0);
        return {};
    }

    setProgress (1.0);
    return doubleBackslashes (file.getFullPathName()).toStdString();
}

bool writeBlockToFile (const juce::MemoryBlock& block, const juce::File& file)
{
    // A folder that already exists counts as success.
    if (! file.getParentDirectory().createDirectory())
        return false;

    // The bytes are passed as a view into the block, without a copy, so the block must not change
    // during the call.
    return platform::replaceFile (file.getFullPathName().toStdString(),
                                  { static_cast<const std::byte*> (block.getData()), block.getSize() }, true);
}
} // namespace tessary
