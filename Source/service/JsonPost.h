#pragma once

#include "service/ServiceRequestContext.h"

#include <functional>

namespace tessary
{
/** The user agent of every request the system sends. */
inline constexpr const char* serviceUserAgent = "kavrel_tessary";

/** The base address's scheme and host (and port) followed by one "/" and `path` without its leading "/".
    The base's own path is dropped; the query in `path` stays as written. */
juce::String makeRequestAddress (const juce::String& baseUrl, const juce::String& path);

/** Posts `body` (JSON text) to makeRequestAddress (baseUrl, path) and returns the parsed reply.

    The reply is void when no response arrived (refused, time-out, certificate refused), when the body was
    cut short, or when the body is not a JSON object or array (see parseReplyBody). A reply object without
    "status_code" gets the HTTP status there; one that has it keeps its own; an array is returned as it is.
    Blocks the calling thread; any thread; keeps no state. `cancelRequested` (may be empty) is asked about
    every 100 ms while the request waits; true ends it with a void reply. */
juce::var postJsonRequest (const juce::String& baseUrl, const juce::String& path, const juce::String& body,
                           int timeoutMs, const juce::String& userAgent, bool usePost,
                           const std::function<bool()>& cancelRequested = {});

/** The reply that a received `body` makes: its JSON object or array, the object given `httpStatus` under
    "status_code" when it has none of its own. Void when the body is not valid UTF-8, holds a number the JSON
    parser cannot hold, nests too deep, or is not a JSON object or array. */
juce::var parseReplyBody (const juce::MemoryBlock& body, int httpStatus);

/** The request frame every builder shares: serialises `body` in the multi-line JSON form, appends
    "?client_name=" and the context's client name (when not empty) to `endpointPath`, and posts it to the
    context's base address with serviceUserAgent. */
juce::var postServiceRequest (const ServiceRequestContext& context, const juce::String& endpointPath,
                              const juce::var& body, int timeoutMs,
                              const std::function<bool()>& cancelRequested = {});

/** The body text postServiceRequest sends for `body`. */
juce::String serialiseRequestBody (const juce::var& body);

/** The path with the query postServiceRequest sends. */
juce::String makeRequestPath (const ServiceRequestContext& context, const juce::String& endpointPath);
} // namespace tessary
