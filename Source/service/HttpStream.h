#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessary
{
/** Sets up the transfer library for the whole process; the first stream does it otherwise. Whatever the library
    registers to run at exit is registered now, so a caller's later exit handler runs before it. Any thread. */
void initialiseTransfers();

/** One HTTP(S) request over libcurl, opened and read in two steps like a stream.

    open() blocks until the final response's headers have arrived (after at most maxRedirects redirects),
    readAll() blocks until the body has been received, and cancel() may be called from any other thread at
    any time to end either of them within about 100 ms. Servers are trusted through the system store and,
    when configured, the extra CA file of getCaFile(). A request that starts on https follows redirects to
    https only, so that nothing meant to travel encrypted is ever fetched in the clear.

    @code
        HttpStream stream ("https://host/file", HttpStream::Options{});
        juce::MemoryBlock body;
        if (stream.open() && stream.readAll (body) && stream.getStatusCode() == 200) ...
    @endcode

    A body cut short (connection closed before the announced length, stall, cancel) makes readAll() return
    false; the bytes that did arrive are still handed over, so callers can compare them with the length.
*/
class HttpStream
{
public:
    struct Options
    {
        /** "GET" or "POST". */
        std::string method = "GET";
        /** Header lines without line ends, in the order they are sent. An "Accept-Encoding" line makes the
            stream decode the body it advertises. */
        std::vector<std::string> headers;
        /** Sent as the request body of a POST. */
        std::string body;
        /** Time allowed to connect. */
        int connectTimeoutMs = 300000;
        /** Time without any byte arriving after which the request fails; 0 leaves it to the caller
            (a download watchdog that cancels). */
        int inactivityTimeoutMs = 300000;
        int maxRedirects = 5;
        /** Empty: the configured CA file of getCaFile(). */
        std::string caFile;
        /** Asked about every 100 ms while open() or readAll() waits; true ends the request as cancel() does.
            May be empty. Called on the thread that calls open() or readAll(). */
        std::function<bool()> cancelRequested;
        /** The largest body accepted, in bytes; -1: any. A larger announced length fails open(), and a body
            that grows past it fails readAll() (isTooLarge() tells). */
        std::int64_t maxBodyBytes = -1;
    };

    HttpStream (std::string url, Options options);
    ~HttpStream();

    HttpStream (const HttpStream&) = delete;
    HttpStream& operator= (const HttpStream&) = delete;

    /** Connects, sends the request and waits for the final response's headers. False when no response
        arrived (refused, unresolved, certificate refused, time-out, too many redirects, cancelled). */
    bool open();

    /** Receives the rest of the body and appends everything received to `destination`. True only when the
        transfer ended normally and, when a length was announced, with exactly that many bytes. */
    bool readAll (juce::MemoryBlock& destination);

    /** Replaces the inactivity time-out for the rest of the transfer (0: none). Owner thread, between calls. */
    void setInactivityTimeoutMs (int milliseconds) noexcept;

    /** The HTTP status of the final response; 0 before open() succeeded. */
    int getStatusCode() const noexcept;

    /** The length that the final response announced; -1 when it announced none. Any thread. */
    std::int64_t getTotalLength() const noexcept;

    /** The body bytes received so far. Any thread. */
    std::int64_t getPosition() const noexcept;

    /** Ends open() or readAll() early. Any thread, any time while the object exists. */
    void cancel() noexcept;

    bool isCancelled() const noexcept;

    /** True when the response was refused for being larger than Options::maxBodyBytes. */
    bool isTooLarge() const noexcept;

private:
    struct Transfer;
    std::unique_ptr<Transfer> transfer;
};
} // namespace tessary
