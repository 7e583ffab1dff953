/*
 * Builds a request from a base address, a path and JSON text, sends it through an HttpStream and
 * turns the answer into a juce::var. postServiceRequest prepares path and text from its context
 * for postJsonRequest, which hands only completely received bodies to parseReplyBody.
 */
#include "service/JsonPost.h"

#include "core/JsonInput.h"
#include "service/HttpStream.h"

namespace tessary
{
juce::String makeRequestAddress (const juce::String& baseUrl, const juce::String& path)
{
    const int schemeEnd = baseUrl.indexOf ("://");
    const int hostStart = schemeEnd < 0 ? 0 : schemeEnd + 3;
    int hostEnd = baseUrl.indexOfAnyOf ("/?#", hostStart);

    if (hostEnd < 0)
        hostEnd = baseUrl.length();

    const auto relative = path.startsWithChar ('/') ? path.substring (1) : path;
    return baseUrl.substring (0, hostEnd) + "/" + relative;
}

juce::var postJsonRequest (const juce::String& baseUrl, const juce::String& path, const juce::String& body,
                           int timeoutMs, const juce::String& userAgent, bool usePost,
                           const std::function<bool()>& cancelRequested)
{
    HttpStream::Options options;
    options.method = usePost ? "POST" : "GET";
    options.headers = { "User-Agent: " + userAgent.toStdString(),
                        "Content-Type: application/json",
                        "Accept-Encoding: gzip, deflate" };
    // Used for a POST only; the stream does not send it with a GET.
    options.body = body.toStdString();
    options.connectTimeoutMs = timeoutMs;
    options.inactivityTimeoutMs = timeoutMs;
    options.cancelRequested = cancelRequested;

    HttpStream stream (makeRequestAddress (baseUrl, path).toStdString(), std::move (options));

    if (! stream.open())
        return {};

    juce::MemoryBlock received;

    // A reply cut short would parse as a shorter but still valid document only by accident; never use it.
    if (! stream.readAll (received))
        return {};

    // Error replies are parsed too, so a 404 with {"return_code": 2} comes back with "status_code"
    // 404 added.
    return parseReplyBody (received, stream.getStatusCode());
}

juce::var parseReplyBody (const juce::MemoryBlock& body, int httpStatus)
{
    auto reply = parseOutsideJson ({ static_cast<const char*> (body.getData()), body.getSize() },
                                   JsonRoot::objectOrArray);

    // The pointer refers to the object that `reply` shares, so the property shows up in the
    // returned value. Arrays give null here.
    if (auto* object = reply.getDynamicObject(); object != nullptr && ! object->hasProperty ("status_code"))
        object->setProperty ("status_code", httpStatus);

    return reply;
}

juce::String serialiseRequestBody (const juce::var& body)
{
    return juce::JSON::toString (body, false);
}

juce::String makeRequestPath (const ServiceRequestContext& context, const juce::String& endpointPath)
{
    // The "?" is added without looking for one, so `endpointPath` must not carry a query already.
    return context.client_name.isEmpty() ? endpointPath : endpointPath + "?client_name=" + context.client_name;
}

juce::var postServiceRequest (const ServiceRequestContext& context, const juce::String& endpointPath,
                              const juce::var& body, int timeoutMs, const std::function<bool()>& cancelRequested)
{
    return postJsonRequest (context.base_url, makeRequestPath (context, endpointPath), serialiseRequestBody (body),
                            timeoutMs, serviceUserAgent, true, cancelRequested);
}
} // namespace tessary
