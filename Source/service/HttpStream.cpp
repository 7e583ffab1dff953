/*
 * Runs one HTTP request on a libcurl multi handle that the calling thread drives in short steps,
 * so that a cancel flag, a size limit and a stall timer can end it in between. open() drives the
 * transfer until the header callback has seen the end of the final response's headers; readAll()
 * drives it to its end and hands over what the body callback collected. Both callbacks run inside
 * that driving, on the same thread, and leave their findings in the fields of Transfer. open() has
 * to come first, since readAll() gives up at once without complete headers.
 */
#include "service/HttpStream.h"

#include "service/ServiceSettings.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace tessary
{
namespace
{
using Clock = std::chrono::steady_clock;

// The longest a blocked open() or readAll() sleeps before it looks at the cancel flag and the clock again.
constexpr int pollIntervalMs = 100;

bool startsWithIgnoringCase (std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;

    // The casts are needed because std::tolower is undefined for negative values, which a plain
    // char above 127 may have.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower (static_cast<unsigned char> (text[i])) != std::tolower (static_cast<unsigned char> (prefix[i])))
            return false;

    return true;
}

// Returns a view into `text`, so the caller keeps the characters alive. A bare "\r\n" becomes
// empty, which is how receiveHeader recognises the end of a header block.
std::string_view trimmed (std::string_view text)
{
    while (! text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix (1);

    while (! text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix (1);

    return text;
}
} // namespace

void initialiseTransfers()
{
    static std::once_flag once;
    std::call_once (once, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });
}

struct HttpStream::Transfer
{
    std::string url;
    Options options;

    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    // True when libcurl undoes a content encoding. `position` then counts decoded bytes, while the
    // announced length counts encoded ones, so the two cannot be compared.
    bool decodesBody = false;

    // Atomic because cancel() sets it from other threads during a transfer. It is never set back,
    // so a cancelled stream stays cancelled.
    std::atomic<bool> cancelled { false };
    bool tooLarge = false;
    bool started = false;
    bool done = false;
    bool timedOut = false;
    CURLcode result = CURLE_OK;

    // Headers of the response being received; a redirect starts a new one.
    int responseStatus = 0;
    bool responseHasLocation = false;
    std::int64_t responseLength = -1;
    bool headersComplete = false;

    int statusCode = 0;
    std::atomic<std::int64_t> totalLength { -1 };
    std::atomic<std::int64_t> position { 0 };
    // Room for the body: its first `position` bytes hold what has arrived.
    juce::MemoryBlock body;
    Clock::time_point lastActivity;

    // libcurl takes plain function pointers, so this static function finds its object through
    // `user`, the pointer that prepare() registers.
    static size_t onHeader (char* data, size_t size, size_t count, void* user)
    {
        return static_cast<Transfer*> (user)->receiveHeader (std::string_view (data, size * count));
    }

    static size_t onBody (char* data, size_t size, size_t count, void* user)
    {
        return static_cast<Transfer*> (user)->receiveBody (data, size * count);
    }

    // libcurl passes one header line per call, for each response of a redirect chain. The response
    // fields collect what the lines say and are judged only at the blank line. A return value
    // other than the line's size makes libcurl abort the transfer.
    size_t receiveHeader (std::string_view line)
    {
        lastActivity = Clock::now();

        if (startsWithIgnoringCase (line, "HTTP/"))
        {
            const auto space = line.find (' ');
            // For "HTTP/1.1 404 Not Found" the space is at index 8 and the three characters after
            // it give 404.
            responseStatus = space == std::string_view::npos ? 0 : std::atoi (std::string (line.substr (space + 1, 3)).c_str());
            responseHasLocation = false;
            responseLength = -1;
        }
        else if (startsWithIgnoringCase (line, "content-length:"))
        {
            const auto value = std::string (trimmed (line.substr (15)));
            char* end = nullptr;
            const auto parsed = std::strtoll (value.c_str(), &end, 10);
            // The whole value has to be a number: "1234" gives 1234, while "12x" stops at the "x"
            // and counts as no announced length.
            responseLength = (end != value.c_str() && *end == '\0' && parsed >= 0) ? parsed : -1;
        }
        else if (startsWithIgnoringCase (line, "location:"))
        {
            responseHasLocation = ! trimmed (line.substr (9)).empty();
        }
        else if (trimmed (line).empty())
        {
            // After a 1xx reply or a followed redirect another response comes, so neither ends
            // open(). A 3xx without a Location, such as 304, is final. When the redirect limit is
            // hit, no final response is seen and open() fails.
            const bool interim = responseStatus >= 100 && responseStatus < 200;
            const bool followed = responseStatus >= 300 && responseStatus < 400 && responseHasLocation;

            if (! interim && ! followed)
            {
                statusCode = responseStatus;
                totalLength = responseLength;

                if (exceedsLimit (responseLength))
                {
                    // Stops before any body byte is stored. `headersComplete` stays false, so
                    // open() fails and getStatusCode() remains 0.
                    tooLarge = true;
                    return 0;
                }

                headersComplete = true;
            }
        }

        return cancelled ? 0 : line.size();
    }

    size_t receiveBody (const char* data, size_t size)
    {
        lastActivity = Clock::now();

        if (cancelled)
            return 0;

        // Checked before storing, so the kept body never exceeds the limit. With a limit of 10 and
        // 8 bytes kept, a chunk of 3 is refused whole and the 8 stay.
        if (exceedsLimit (position + static_cast<std::int64_t> (size)))
        {
            tooLarge = true;
            return 0;
        }

        keepBody (data, size);
        return size;
    }

    // Starting with no room, a chunk of 100 bytes sets the size to 100; 50 more need 150 and get
    // 200. The block is therefore often larger than the body, and `position` tells where the data
    // ends.
    void keepBody (const char* data, size_t size)
    {
        const auto kept = static_cast<size_t> (position.load());

        // Room is at least doubled whenever it runs out, so receiving N bytes copies O(N) bytes in all even where
        // realloc cannot grow a block in place; growing to the exact size each time would copy O(N^2).
        if (kept + size > body.getSize())
            body.setSize (std::max (kept + size, 2 * body.getSize()));

        std::memcpy (static_cast<char*> (body.getData()) + kept, data, size);
        position += static_cast<std::int64_t> (size);
    }

    bool exceedsLimit (std::int64_t length) const noexcept
    {
        return options.maxBodyBytes >= 0 && length > options.maxBodyBytes;
    }

    // A true answer from the callback is stored in `cancelled`, so it is not asked again and
    // isCancelled() reports it just like a cancel() call.
    bool shouldStop()
    {
        if (! cancelled && options.cancelRequested && options.cancelRequested())
            cancelled = true;

        return cancelled;
    }

    // May fail halfway; the destructor frees whatever was made by then.
    bool prepare()
    {
        easy = curl_easy_init();

        if (multi == nullptr || easy == nullptr)
            return false;

        curl_easy_setopt (easy, CURLOPT_URL, url.c_str());
        // Keeps libcurl from using signals for its time-outs, which is not workable when several
        // threads run transfers.
        curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt (easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt (easy, CURLOPT_REDIR_PROTOCOLS_STR, startsWithIgnoringCase (url, "https://") ? "https" : "http,https");
        curl_easy_setopt (easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt (easy, CURLOPT_MAXREDIRS, static_cast<long> (options.maxRedirects));
        // At least 1, because libcurl takes 0 as a wish for its own default time-out.
        curl_easy_setopt (easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long> (std::max (1, options.connectTimeoutMs)));
        curl_easy_setopt (easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl_easy_setopt (easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        curl_easy_setopt (easy, CURLOPT_WRITEDATA, this);

        const auto caFile = options.caFile.empty() ? getCaFile() : options.caFile;

        if (! caFile.empty())
            curl_easy_setopt (easy, CURLOPT_CAINFO, caFile.c_str());

        for (const auto& header : options.headers)
        {
            if (startsWithIgnoringCase (header, "accept-encoding:"))
            {
                // Let libcurl send the line and undo the encoding it advertises, so replies arrive as plain text.
                const auto encodings = std::string (trimmed (std::string_view (header).substr (16)));
                curl_easy_setopt (easy, CURLOPT_ACCEPT_ENCODING, encodings.c_str());
                decodesBody = true;
            }
            else
            {
                headerList = curl_slist_append (headerList, header.c_str());
            }
        }

        if (options.method == "POST")
        {
            // Without this libcurl waits for "100 Continue" before sending larger bodies.
            headerList = curl_slist_append (headerList, "Expect:");
            curl_easy_setopt (easy, CURLOPT_POST, 1L);
            // The size has to be set before the copy below: libcurl copies that many bytes at that
            // call, and without it would stop at the first zero byte.
            curl_easy_setopt (easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t> (options.body.size()));
            curl_easy_setopt (easy, CURLOPT_COPYPOSTFIELDS, options.body.c_str());
        }
        else if (options.method == "GET")
        {
            curl_easy_setopt (easy, CURLOPT_HTTPGET, 1L);
        }
        else
        {
            // This changes only the method word; the request otherwise goes out like a GET,
            // without `options.body`.
            curl_easy_setopt (easy, CURLOPT_CUSTOMREQUEST, options.method.c_str());
        }

        // libcurl keeps the pointer instead of copying the list, so the list lives in a field
        // until the easy handle is gone.
        if (headerList != nullptr)
            curl_easy_setopt (easy, CURLOPT_HTTPHEADER, headerList);

        return curl_multi_add_handle (multi, easy) == CURLM_OK;
    }

    // Drives the transfer until `reached` holds or it has finished, timed out, grown too large or
    // been cancelled. Those end states are kept, so a later call returns without doing more work.
    template <typename Predicate>
    void runUntil (Predicate&& reached)
    {
        while (! shouldStop() && ! done && ! timedOut && ! tooLarge && ! reached())
        {
            int running = 0;
            curl_multi_perform (multi, &running);

            int queued = 0;
            while (auto* message = curl_multi_info_read (multi, &queued))
            {
                if (message->msg == CURLMSG_DONE)
                {
                    result = message->data.result;
                    done = true;
                }
            }

            // Looked at again after the step, so that a result which has just arrived does not
            // wait for the poll below.
            if (done || shouldStop() || tooLarge || reached())
                break;

            // The clock starts in open(), so connecting and waiting for the first header line
            // count as inactivity too.
            if (options.inactivityTimeoutMs > 0
                && Clock::now() - lastActivity > std::chrono::milliseconds (options.inactivityTimeoutMs))
            {
                timedOut = true;
                break;
            }

            // Sleeps until a socket has work, cancel() wakes it, or the interval ends.
            curl_multi_poll (multi, nullptr, 0, pollIntervalMs, nullptr);
        }
    }

    ~Transfer()
    {
        // The order matters: the easy handle leaves the multi handle before either is cleaned up,
        // and the header list goes last because the easy handle refers to it.
        if (multi != nullptr && easy != nullptr)
            curl_multi_remove_handle (multi, easy);

        if (easy != nullptr)
            curl_easy_cleanup (easy);

        if (multi != nullptr)
            curl_multi_cleanup (multi);

        curl_slist_free_all (headerList);
    }
};

HttpStream::HttpStream (std::string url, Options options)
    : transfer (std::make_unique<Transfer>())
{
    transfer->url = std::move (url);
    transfer->options = std::move (options);

    // Made here, before any other thread can see the object, because cancel() wakes it from elsewhere.
    initialiseTransfers();
    transfer->multi = curl_multi_init();
}

HttpStream::~HttpStream() = default;

bool HttpStream::open()
{
    auto& t = *transfer;

    // A second call sends nothing; it only repeats whether the headers arrived.
    if (t.started)
        return t.headersComplete;

    t.started = true;
    t.lastActivity = Clock::now();

    if (! t.prepare())
        return false;

    t.runUntil ([&t] { return t.headersComplete; });

    if (t.done && t.result != CURLE_OK && ! t.headersComplete)
        return false;

    // A transfer that failed in its body after complete headers still opens; readAll() reports
    // that failure.
    return t.headersComplete && ! t.cancelled && ! t.timedOut && ! t.tooLarge;
}

bool HttpStream::readAll (juce::MemoryBlock& destination)
{
    auto& t = *transfer;

    if (! t.headersComplete)
        return false;

    // The predicate never holds, so only the end states stop this. Body bytes that came in during
    // open() are already in `body`.
    t.runUntil ([] { return false; });
    destination.append (t.body.getData(), static_cast<size_t> (t.position.load()));
    t.body.reset();

    // 600 bytes of an announced 1000 do not match. Without an announced length, or with decoding,
    // libcurl's result has to do.
    const bool lengthMatches = t.decodesBody || t.totalLength < 0 || t.position == t.totalLength;
    return t.done && t.result == CURLE_OK && ! t.cancelled && ! t.tooLarge && lengthMatches;
}

int HttpStream::getStatusCode() const noexcept { return transfer->headersComplete ? transfer->statusCode : 0; }
std::int64_t HttpStream::getTotalLength() const noexcept { return transfer->totalLength; }
std::int64_t HttpStream::getPosition() const noexcept { return transfer->position; }
bool HttpStream::isCancelled() const noexcept { return transfer->cancelled; }
bool HttpStream::isTooLarge() const noexcept { return transfer->tooLarge; }
void HttpStream::setInactivityTimeoutMs (int milliseconds) noexcept { transfer->options.inactivityTimeoutMs = milliseconds; }

void HttpStream::cancel() noexcept
{
    // The flag is set before the wake-up, so the woken loop finds it on its next check.
    transfer->cancelled = true;

    if (transfer->multi != nullptr)
        curl_multi_wakeup (transfer->multi);
}
} // namespace tessary
